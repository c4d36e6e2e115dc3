<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AddExpenseSheet</name>
    <message>
        <source>记一笔</source>
        <translation>Add entry</translation>
    </message>
    <message>
        <source>支出</source>
        <translation>Spent</translation>
    </message>
    <message>
        <source>收入</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>备注，如：午饭 牛肉面</source>
        <translation>Note, e.g. lunch beef noodles</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>选择日期</source>
        <translation>Choose a date</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>BudgetSheet</name>
    <message>
        <source>每月预算</source>
        <translation>Monthly budget</translation>
    </message>
    <message>
        <source>如 5000</source>
        <translation>e.g. 5000</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>ConfirmDeleteSheet</name>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FinanceScreen</name>
    <message>
        <source>财务</source>
        <translation>Finance</translation>
    </message>
    <message>
        <source>记一笔</source>
        <translation>Add entry</translation>
    </message>
    <message>
        <source>支出</source>
        <translation>Spent</translation>
    </message>
    <message>
        <source>设置月预算，我会帮你盯着</source>
        <translation>Set a monthly budget and I will keep an eye on it</translation>
    </message>
    <message>
        <source>设预算</source>
        <translation>Budget</translation>
    </message>
    <message>
        <source>理财建议</source>
        <translation>Money advice</translation>
    </message>
    <message>
        <source>还款</source>
        <translation>Repayments</translation>
    </message>
    <message>
        <source>分类</source>
        <translation>Categories</translation>
    </message>
    <message>
        <source>流水</source>
        <translation>Ledger</translation>
    </message>
    <message>
        <source>还没有记录。也可以直接在对话里说：午饭 32 元。支付宝、微信账单可以在「我的 → 数据来源 → 账单」里导入。</source>
        <translation>Nothing recorded yet. You can also just say in chat: lunch 32 yuan. Alipay and WeChat statements are imported under Me → Data sources → Bills.</translation>
    </message>
    <message>
        <source>删除这笔</source>
        <translation>Delete this entry</translation>
    </message>
</context>
<context>
    <name>GoalDetailScreen</name>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>让岚朵帮我推进</source>
        <translation>Let Velmor help me move on</translation>
    </message>
    <message>
        <source>步骤</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>删除这个目标？</source>
        <translation>Delete this goal?</translation>
    </message>
</context>
<context>
    <name>HealthScreen</name>
    <message>
        <source>健康</source>
        <translation>Health</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>体重 kg</source>
        <translation>Weight kg</translation>
    </message>
    <message>
        <source>编辑个人档案</source>
        <translation>Edit personal profile</translation>
    </message>
    <message>
        <source>记录指标</source>
        <translation>Log a measurement</translation>
    </message>
    <message>
        <source>指标</source>
        <translation>Measurement</translation>
    </message>
    <message>
        <source>健康咨询</source>
        <translation>Health advice</translation>
    </message>
    <message>
        <source>记录体重、血压、心率等，我会帮你看趋势。</source>
        <translation>Log weight, blood pressure, heart rate and more, and I will watch the trends.</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>以上信息仅用于个人记录与参考，不能替代医生诊断。</source>
        <translation>This information is for personal records and reference only and is no substitute for a doctor's diagnosis.</translation>
    </message>
    <message>
        <source>收缩压</source>
        <translation>Systolic</translation>
    </message>
    <message>
        <source>舒张压</source>
        <translation>Diastolic</translation>
    </message>
    <message>
        <source>备注（可选）</source>
        <translation>Note (optional)</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>MoodScreen</name>
    <message>
        <source>心情</source>
        <translation>Mood</translation>
    </message>
    <message>
        <source>今天感觉怎么样？</source>
        <translation>How do you feel today?</translation>
    </message>
    <message>
        <source>发生了什么？写一句就好</source>
        <translation>What happened? One line is enough</translation>
    </message>
    <message>
        <source>记下</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>和岚朵聊聊</source>
        <translation>Talk to Velmor</translation>
    </message>
    <message>
        <source>趋势</source>
        <translation>Trend</translation>
    </message>
    <message>
        <source>7 天</source>
        <translation>7 days</translation>
    </message>
    <message>
        <source>14 天</source>
        <translation>14 days</translation>
    </message>
    <message>
        <source>30 天</source>
        <translation>30 days</translation>
    </message>
    <message>
        <source>帮我看看最近的情绪</source>
        <translation>Look at my recent moods</translation>
    </message>
    <message>
        <source>日记</source>
        <translation>Diary</translation>
    </message>
    <message>
        <source>每天记一下，我会慢慢看出你的情绪规律。</source>
        <translation>Log a little every day and I will learn your mood patterns.</translation>
    </message>
</context>
<context>
    <name>NewGoalScreen</name>
    <message>
        <source>新目标</source>
        <translation>New goal</translation>
    </message>
    <message>
        <source>创建目标</source>
        <translation>Create goal</translation>
    </message>
    <message>
        <source>想达成什么</source>
        <translation>What do you want to achieve</translation>
    </message>
    <message>
        <source>如：三个月内减重 5 公斤</source>
        <translation>e.g. lose 5 kg in three months</translation>
    </message>
    <message>
        <source>为什么（可选）</source>
        <translation>Why (optional)</translation>
    </message>
    <message>
        <source>动机能帮我给出更贴合的计划</source>
        <translation>Your motivation helps me make a better plan</translation>
    </message>
    <message>
        <source>期望完成日期</source>
        <translation>Target date</translation>
    </message>
    <message>
        <source>选择日期</source>
        <translation>Choose a date</translation>
    </message>
    <message>
        <source>步骤</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>手动添加一步</source>
        <translation>Add a step by hand</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
</context>
<context>
    <name>NoteEditScreen</name>
    <message>
        <source>置顶</source>
        <translation>Pin</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>标题</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>写点什么…</source>
        <translation>Write something…</translation>
    </message>
</context>
<context>
    <name>NotesScreen</name>
    <message>
        <source>笔记</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
</context>
<context>
    <name>Ondrava</name>
    <message>
        <source>查看%1</source>
        <translation>View %1</translation>
    </message>
    <message>
        <source>这台电脑没有可用的身份验证服务，号码保持隐藏</source>
        <translation>This computer has no way to verify who you are, so the number stays hidden</translation>
    </message>
    <message>
        <source>需要通讯录权限</source>
        <translation>Contacts access is needed</translation>
    </message>
    <message>
        <source>通讯录里没有找到生日信息</source>
        <translation>No birthdays found in your contacts</translation>
    </message>
    <message numerus="yes">
        <source>从通讯录导入了 %n 个生日</source>
        <translation>
            <numerusform>Imported %n birthday from your contacts</numerusform>
            <numerusform>Imported %n birthdays from your contacts</numerusform>
        </translation>
    </message>
    <message>
        <source>已超支</source>
        <translation>Over budget</translation>
    </message>
    <message>
        <source>剩余 · 日均 %1</source>
        <translation>Left · %1 a day</translation>
    </message>
    <message numerus="yes">
        <source>预算 %1 · 已用 %2% · 本月还剩 %n 天</source>
        <translation>
            <numerusform>Budget %1 · %2% used · %n day left this month</numerusform>
            <numerusform>Budget %1 · %2% used · %n days left this month</numerusform>
        </translation>
    </message>
    <message>
        <source>收入</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>结合我的收支情况、预算和档案，分析这个月的消费结构，给我 3 条具体的省钱或理财建议；如果和个税专项附加扣除有关也提醒我。</source>
        <translation>Using my spending, income, budget and profile, analyse this month's spending and give me 3 concrete tips to save or manage money; remind me if special additional tax deductions apply.</translation>
    </message>
    <message>
        <source>%1 · %2 · %3</source>
        <translation>%1 · %2 · %3</translation>
    </message>
    <message>
        <source>前</source>
        <translation> due</translation>
    </message>
    <message>
        <source>已完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>进行中 · %1/%2</source>
        <translation>In progress · %1/%2</translation>
    </message>
    <message>
        <source>目标日期 </source>
        <translation>Target date </translation>
    </message>
    <message>
        <source>我的目标「%1」进度 %2/%3。</source>
        <translation>My goal “%1” is at %2/%3. </translation>
    </message>
    <message>
        <source>下一步是「%1」。</source>
        <translation>The next step is “%1”. </translation>
    </message>
    <message>
        <source>帮我看看现在该做什么，需要的话帮我安排日程或提醒。</source>
        <translation>Help me see what to do now, and schedule events or reminders if needed.</translation>
    </message>
    <message>
        <source>偏瘦</source>
        <translation>Underweight</translation>
    </message>
    <message>
        <source>正常</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>超重</source>
        <translation>Overweight</translation>
    </message>
    <message>
        <source>肥胖</source>
        <translation>Obese</translation>
    </message>
    <message>
        <source>BMI（需身高与体重）</source>
        <translation>BMI (needs height and weight)</translation>
    </message>
    <message>
        <source>数值（%1）</source>
        <translation>Value (%1)</translation>
    </message>
    <message>
        <source>结合我的健康档案和最近的指标，帮我评估一下现在的健康状况，给出需要注意的地方。</source>
        <translation>Using my health profile and recent measurements, assess my current health and tell me what to watch out for.</translation>
    </message>
    <message>
        <source>来自 Apple 健康</source>
        <translation>From Apple Health</translation>
    </message>
    <message>
        <source>来自 Health Connect</source>
        <translation>From Health Connect</translation>
    </message>
    <message>
        <source>1 很低落 · 5 很好</source>
        <translation>1 very low · 5 great</translation>
    </message>
    <message>
        <source>还没有记录</source>
        <translation>No entries yet</translation>
    </message>
    <message numerus="yes">
        <source>记录 %n 天 · 平均 %1 / 5</source>
        <translation>
            <numerusform>%n day logged · average %1 / 5</numerusform>
            <numerusform>%n days logged · average %1 / 5</numerusform>
        </translation>
    </message>
    <message>
        <source>记下了</source>
        <translation>Logged</translation>
    </message>
    <message>
        <source>我今天心情</source>
        <translation>Today my mood is </translation>
    </message>
    <message>
        <source> 想和你聊聊。</source>
        <translation> I'd like to talk.</translation>
    </message>
    <message>
        <source>我想聊聊最近的心情。</source>
        <translation>I'd like to talk about my mood lately. </translation>
    </message>
    <message>
        <source>看看我最近 30 天的心情记录，帮我找找情绪起伏和生活事件的关系，给我一些温和的建议。</source>
        <translation>Look at my mood entries of the last 30 days, find how my ups and downs relate to what happened, and give me some gentle advice.</translation>
    </message>
    <message>
        <source>正在拆解…</source>
        <translation>Planning…</translation>
    </message>
    <message>
        <source>让岚朵帮我拆解</source>
        <translation>Let Velmor break it down</translation>
    </message>
    <message>
        <source>重新拆解</source>
        <translation>Plan again</translation>
    </message>
    <message>
        <source>拆解失败：%1</source>
        <translation>Planning failed: %1</translation>
    </message>
    <message>
        <source>没有生成步骤，换个说法试试</source>
        <translation>No steps came back; try putting it another way</translation>
    </message>
    <message>
        <source>目标已创建</source>
        <translation>Goal created</translation>
    </message>
    <message>
        <source>随手记点什么。你也可以在对话里说：帮我记一下…</source>
        <translation>Jot something down. You can also say in chat: note this down…</translation>
    </message>
    <message>
        <source>没有找到</source>
        <translation>Nothing found</translation>
    </message>
    <message numerus="yes">
        <source>%n 份证件</source>
        <translation>
            <numerusform>%n document</numerusform>
            <numerusform>%n documents</numerusform>
        </translation>
    </message>
    <message>
        <source>今天生日</source>
        <translation>Birthday today</translation>
    </message>
    <message>
        <source>明天</source>
        <translation>Tomorrow</translation>
    </message>
    <message>
        <source>%1 天后</source>
        <translation>In %1 days</translation>
    </message>
    <message>
        <source>保存失败：数据暂时无法写入，请稍后再试</source>
        <translation>Could not save: the data cannot be written right now. Please try again later.</translation>
    </message>
    <message>
        <source>每月</source>
        <translation>Monthly</translation>
    </message>
    <message>
        <source>每年</source>
        <translation>Yearly</translation>
    </message>
    <message>
        <source>已过</source>
        <translation>Past</translation>
    </message>
    <message>
        <source>到日子会在上午 9 点提醒你。</source>
        <translation>You will be reminded at 9 am on the day.</translation>
    </message>
    <message>
        <source>会在 %1 准时提醒你。</source>
        <translation>You will be reminded at %1 sharp.</translation>
    </message>
    <message>
        <source>这台电脑没有可用的身份验证服务，档案库保持上锁</source>
        <translation>This computer has no authentication service, so the document vault stays locked.</translation>
    </message>
    <message>
        <source>打开档案库</source>
        <translation>Open the document vault</translation>
    </message>
    <message>
        <source>档案库已上锁</source>
        <translation>The document vault is locked</translation>
    </message>
    <message>
        <source>打开数字资产</source>
        <translation>Open Digital assets</translation>
    </message>
    <message>
        <source>数字资产已上锁</source>
        <translation>Digital assets are locked</translation>
    </message>
    <message>
        <source>这台电脑没有可用的身份验证服务，数字资产保持上锁</source>
        <translation>This computer has no authentication service, so Digital assets stay locked.</translation>
    </message>
    <message>
        <source>我</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>没有归属的证件</source>
        <translation>Documents without owner</translation>
    </message>
    <message>
        <source>长期</source>
        <translation>No expiry</translation>
    </message>
    <message>
        <source>餐饮</source>
        <translation>Dining</translation>
    </message>
    <message>
        <source>交通</source>
        <translation>Transport</translation>
    </message>
    <message>
        <source>购物</source>
        <translation>Shopping</translation>
    </message>
    <message>
        <source>居住</source>
        <translation>Housing</translation>
    </message>
    <message>
        <source>娱乐</source>
        <translation>Entertainment</translation>
    </message>
    <message>
        <source>医疗</source>
        <translation>Medical</translation>
    </message>
    <message>
        <source>教育</source>
        <translation>Education</translation>
    </message>
    <message>
        <source>人情</source>
        <translation>Gifts</translation>
    </message>
    <message>
        <source>旅行</source>
        <translation>Travel</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>这条记录已经不在了</source>
        <translation>This record no longer exists</translation>
    </message>
    <message>
        <source>保存后放进家庭『%1』，家里每个人都能看到和修改。</source>
        <translation>Once saved, this person goes into the family “%1”: everyone in the family can see and edit it.</translation>
    </message>
    <message>
        <source>添加亲友</source>
        <translation>Add a person</translation>
    </message>
    <message>
        <source>新的亲友</source>
        <translation>New person</translation>
    </message>
    <message>
        <source>把「%1」认领为你本人？</source>
        <translation>Claim “%1” as yourself?</translation>
    </message>
    <message>
        <source>把『%1』设为你本人？</source>
        <translation>Set “%1” as yourself?</translation>
    </message>
    <message>
        <source>家人会看到这是你。</source>
        <translation>Your family will see that this is you.</translation>
    </message>
    <message>
        <source>他的证件会归到「我」名下，资料补进你的档案和个人信息。家里每个人的设备上都会把这两条合成一条。</source>
        <translation>Their documents move under “Me” and their details fill in your profile. Every family member's device merges the two records into one.</translation>
    </message>
    <message>
        <source>他的证件会归到「我」名下，资料补进个人信息，这条亲友记录会合并掉。</source>
        <translation>Their documents move under “Me”, their details fill in your profile, and this record is merged away.</translation>
    </message>
    <message>
        <source>删除 %1？删除后，家里每个人的设备上都会删除%1和他的证件。</source>
        <translation>Delete %1? %1 and their documents will be deleted on every family member's device.</translation>
    </message>
    <message numerus="yes">
        <source>删除 %1？TA 名下的 %n 份证件和照片也会一并删除。</source>
        <translation>
            <numerusform>Delete %1? Their document and its photos will be deleted too.</numerusform>
            <numerusform>Delete %1? Their %n documents and photos will be deleted too.</numerusform>
        </translation>
    </message>
    <message>
        <source>删除 %1？</source>
        <translation>Delete %1?</translation>
    </message>
    <message>
        <source>已保存</source>
        <translation>Saved</translation>
    </message>
    <message>
        <source>暂无</source>
        <translation>none</translation>
    </message>
    <message>
        <source>帮我给%1（我的%2）想想生日祝福和礼物。已知信息：%3</source>
        <translation>Help me think of birthday wishes and gifts for %1 (my %2). What I know: %3</translation>
    </message>
    <message>
        <source>帮我给%1想想生日祝福和礼物。已知信息：%2</source>
        <translation>Help me think of birthday wishes and gifts for %1. What I know: %2</translation>
    </message>
    <message>
        <source>没有成功：%1</source>
        <translation>That didn't work: %1</translation>
    </message>
    <message>
        <source>已设为本人</source>
        <translation>Set as yourself</translation>
    </message>
    <message>
        <source>自动识别号码与有效期，照片仅保存在本机</source>
        <translation>Numbers and validity are read automatically; photos stay on this computer</translation>
    </message>
    <message>
        <source>照片仅保存在本机</source>
        <translation>Photos stay on this computer</translation>
    </message>
    <message>
        <source>添加档案</source>
        <translation>Add a document</translation>
    </message>
    <message>
        <source>留空则用个人档案里的真实姓名</source>
        <translation>Leave empty to use the legal name in your profile</translation>
    </message>
    <message>
        <source> · 出境类证件会提前 180 天开始提醒</source>
        <translation> · travel documents are reminded 180 days ahead</translation>
    </message>
    <message>
        <source> · 会在到期前 30、7、1 天提醒</source>
        <translation> · reminders 30, 7 and 1 days before expiry</translation>
    </message>
    <message>
        <source>请填写证件名称</source>
        <translation>Please enter the document's name</translation>
    </message>
    <message>
        <source>我%1%2的</source>
        <translation>my %1 %2's </translation>
    </message>
    <message>
        <source>家人</source>
        <translation>family member</translation>
    </message>
    <message>
        <source>%1%2（%3）到期日是 %4，%5。请告诉我怎么续办、需要准备什么材料、去哪里办，并帮我安排提醒。</source>
        <translation>%1%2 (%3) expires on %4, %5. Please tell me how to renew it, what to prepare and where to go, and set up reminders for me.</translation>
    </message>
    <message>
        <source>图片读取失败</source>
        <translation>The picture could not be read</translation>
    </message>
    <message>
        <source>已识别，请核对</source>
        <translation>Recognised, please check</translation>
    </message>
    <message>
        <source>已识别，请核对后保存</source>
        <translation>Recognised, please check and save</translation>
    </message>
    <message>
        <source>估算失败：%1</source>
        <translation>Estimate failed: %1</translation>
    </message>
    <message>
        <source>热量超出合理范围</source>
        <translation>the calories are out of range</translation>
    </message>
    <message>
        <source>还可摄入 · 目标 %1</source>
        <translation>Left · target %1</translation>
    </message>
    <message>
        <source>%1，我来估算热量。</source>
        <translation>%1 and I'll estimate the calories.</translation>
    </message>
    <message>
        <source>选一张照片</source>
        <translation>Pick a photo</translation>
    </message>
    <message>
        <source>看看我今天和最近几天的饮食，结合我的健康档案给点建议，顺便推荐一下下一餐吃什么。</source>
        <translation>Look at what I ate today and in the last few days, give me advice based on my health profile, and suggest what to eat next.</translation>
    </message>
    <message>
        <source>闹钟时间无效</source>
        <translation>Invalid alarm time</translation>
    </message>
    <message>
        <source>这条提醒已经不存在了</source>
        <translation>This reminder no longer exists</translation>
    </message>
    <message>
        <source>这笔账已经不存在了</source>
        <translation>This expense no longer exists</translation>
    </message>
    <message>
        <source>这台设备不能打电话</source>
        <translation>This device cannot make phone calls</translation>
    </message>
    <message>
        <source>缺少日程时间</source>
        <translation>The event has no time</translation>
    </message>
    <message>
        <source>无法打开日历</source>
        <translation>Cannot open the calendar</translation>
    </message>
</context>
<context>
    <name>PeopleScreen</name>
    <message>
        <source>从通讯录导入</source>
        <translation>Import from contacts</translation>
    </message>
    <message>
        <source>亲友与家人</source>
        <translation>Family and friends</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>记下家人和朋友的生日、喜好和证件，我会提前提醒你，需要时也能帮你找出证件号。</source>
        <translation>Keep your family's and friends' birthdays, preferences and documents; I will remind you ahead and find document numbers when you need them.</translation>
    </message>
    <message>
        <source>添加亲友</source>
        <translation>Add a person</translation>
    </message>
    <message>
        <source>在家庭里</source>
        <translation>In the family</translation>
    </message>
</context>
<context>
    <name>RemindersScreen</name>
    <message>
        <source>提醒</source>
        <translation>Reminders</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>没有待办。也可以在对话里说：每月 5 号提醒我还信用卡。</source>
        <translation>Nothing to do. You can also say in chat: remind me to pay the credit card on the 5th every month.</translation>
    </message>
    <message>
        <source>添加提醒</source>
        <translation>Add reminder</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>提醒我…</source>
        <translation>Remind me to…</translation>
    </message>
    <message>
        <source>日期</source>
        <translation>Date</translation>
    </message>
    <message>
        <source>选择日期</source>
        <translation>Choose a date</translation>
    </message>
    <message>
        <source>时间</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>不设具体时间（早上 9 点提醒）</source>
        <translation>No set time (reminded at 9 am)</translation>
    </message>
    <message>
        <source>不重复</source>
        <translation>Once</translation>
    </message>
    <message>
        <source>每月</source>
        <translation>Monthly</translation>
    </message>
    <message>
        <source>每年</source>
        <translation>Yearly</translation>
    </message>
    <message>
        <source>备注（可选）</source>
        <translation>Note (optional)</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>VaultGate</name>
    <message>
        <source>验证身份</source>
        <translation>Verify identity</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>VaultScreen</name>
    <message>
        <source>档案库</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>把本人和家人的证件录进来，到期前我会按梯度提醒你。护照、签证会提前半年。</source>
        <translation>Add your and your family's documents and I will remind you in steps before they expire. Passports and visas six months ahead.</translation>
    </message>
    <message>
        <source>添加证件</source>
        <translation>Add document</translation>
    </message>
    <message>
        <source>给%1添加证件</source>
        <translation>Add a document for %1</translation>
    </message>
    <message>
        <source>还没有证件</source>
        <translation>No documents yet</translation>
    </message>
</context>
<context>
    <name>FormChoice</name>
    <message>
        <source>不填</source>
        <translation>Not set</translation>
    </message>
    <message>
        <source>男</source>
        <translation>Male</translation>
    </message>
    <message>
        <source>女</source>
        <translation>Female</translation>
    </message>
</context>
<context>
    <name>RelationChoice</name>
    <message>
        <source>他是你的</source>
        <translation>They are your</translation>
    </message>
    <message>
        <source>本人</source>
        <translation>Me</translation>
    </message>
    <message>
        <source>这是%1的档案</source>
        <translation>This is %1's record</translation>
    </message>
</context>
<context>
    <name>BirthdayEditor</name>
    <message>
        <source>生日（农历）</source>
        <translation>Birthday (lunar)</translation>
    </message>
    <message>
        <source>出生年份（农历年，可不填）</source>
        <translation>Birth year (lunar year, optional)</translation>
    </message>
    <message>
        <source>如 1966，用于显示年龄</source>
        <translation>e.g. 1966, to show the age</translation>
    </message>
    <message>
        <source>生日</source>
        <translation>Birthday</translation>
    </message>
    <message>
        <source>选择日期</source>
        <translation>Choose a date</translation>
    </message>
    <message>
        <source>已记录出生年份 %1，选好生日后会一并更新并按时提醒</source>
        <translation>Birth year %1 is recorded; pick the birthday and it is updated and reminded on time</translation>
    </message>
    <message>
        <source>记录出生年份（用于提醒时显示年龄）</source>
        <translation>Record the birth year (to show the age in reminders)</translation>
    </message>
    <message>
        <source>农历生日</source>
        <translation>Lunar birthday</translation>
    </message>
    <message>
        <source>每年按农历这一天提醒</source>
        <translation>Reminded on this lunar day every year</translation>
    </message>
</context>
<context>
    <name>DocCardsRow</name>
    <message>
        <source>添加证件</source>
        <translation>Add a document</translation>
    </message>
</context>
<context>
    <name>PersonScreen</name>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>想想礼物</source>
        <translation>Gift ideas</translation>
    </message>
    <message>
        <source>证件</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>基本信息</source>
        <translation>Basics</translation>
    </message>
    <message>
        <source>昵称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>平时怎么叫 TA，如：小满、妈妈</source>
        <translation>What you call them, e.g. Xiaoman, Mum</translation>
    </message>
    <message>
        <source>真实姓名（可不填）</source>
        <translation>Legal name (optional)</translation>
    </message>
    <message>
        <source>填写后用于证件、表单速填</source>
        <translation>Used for documents and quick form filling</translation>
    </message>
    <message>
        <source>性别</source>
        <translation>Sex</translation>
    </message>
    <message>
        <source>按农历过生日的长辈可以打开</source>
        <translation>Turn on for elders who celebrate by the lunar calendar</translation>
    </message>
    <message>
        <source>电话</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>用于帮你拟短信、拨号</source>
        <translation>For drafting messages and calling</translation>
    </message>
    <message>
        <source>常住城市</source>
        <translation>City</translation>
    </message>
    <message>
        <source>住址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>寄礼物、填表时用</source>
        <translation>For sending gifts and filling forms</translation>
    </message>
    <message>
        <source>职业</source>
        <translation>Occupation</translation>
    </message>
    <message>
        <source>健康</source>
        <translation>Health</translation>
    </message>
    <message>
        <source>身高</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>血型</source>
        <translation>Blood type</translation>
    </message>
    <message>
        <source>过敏</source>
        <translation>Allergies</translation>
    </message>
    <message>
        <source>青霉素、花生…</source>
        <translation>Penicillin, peanuts…</translation>
    </message>
    <message>
        <source>长期用药</source>
        <translation>Regular medication</translation>
    </message>
    <message>
        <source>药名与剂量</source>
        <translation>Name and dose</translation>
    </message>
    <message>
        <source>慢性病/既往史</source>
        <translation>Chronic conditions / history</translation>
    </message>
    <message>
        <source>视力/眼镜度数</source>
        <translation>Eyesight / glasses</translation>
    </message>
    <message>
        <source>如 左 -3.5 右 -3.0</source>
        <translation>e.g. left -3.5 right -3.0</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>喜欢的东西、送过的礼物…</source>
        <translation>Things they like, gifts given…</translation>
    </message>
    <message>
        <source>这是%1本人的档案，只有他自己能移回或删除。</source>
        <translation>This is %1's own record; only they can move it back or delete it.</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>设为本人</source>
        <translation>Set as me</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>DocumentScreen</name>
    <message>
        <source>验证查看号码</source>
        <translation>Verify to see the number</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>问问怎么续办</source>
        <translation>Ask how to renew</translation>
    </message>
    <message>
        <source>正在识别…</source>
        <translation>Recognising…</translation>
    </message>
    <message>
        <source>照片将发送给模型识别</source>
        <translation>The photos will be sent to the model for recognition</translation>
    </message>
    <message>
        <source>同意并识别</source>
        <translation>Agree and recognise</translation>
    </message>
    <message>
        <source>无法自动识别，请手动填写</source>
        <translation>Could not recognise it automatically; please fill it in</translation>
    </message>
    <message>
        <source>归属</source>
        <translation>Owner</translation>
    </message>
    <message>
        <source>证件类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>证件名称</source>
        <translation>Document name</translation>
    </message>
    <message>
        <source>如：居住证、学生证、会员卡</source>
        <translation>e.g. residence permit, student card, membership card</translation>
    </message>
    <message>
        <source>号码</source>
        <translation>Number</translation>
    </message>
    <message>
        <source>持有人</source>
        <translation>Holder</translation>
    </message>
    <message>
        <source>签发日期</source>
        <translation>Issued on</translation>
    </message>
    <message>
        <source>选择日期</source>
        <translation>Choose a date</translation>
    </message>
    <message>
        <source>到期日期</source>
        <translation>Expires on</translation>
    </message>
    <message>
        <source>长期有效可不填</source>
        <translation>Leave empty when it never expires</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>签发机关、准驾车型、保单号…</source>
        <translation>Issuing authority, licence classes, policy number…</translation>
    </message>
    <message>
        <source>删除这份档案</source>
        <translation>Delete this document</translation>
    </message>
    <message>
        <source>删除这份档案？相关的到期提醒也会一并取消。</source>
        <translation>Delete this document? Its expiry reminders are cancelled too.</translation>
    </message>
</context>
<context>
    <name>DietScreen</name>
    <message>
        <source>饮食</source>
        <translation>Diet</translation>
    </message>
    <message>
        <source>记录</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>今天 kcal</source>
        <translation>Today kcal</translation>
    </message>
    <message>
        <source>记一餐</source>
        <translation>Log a meal</translation>
    </message>
    <message>
        <source>饮食建议</source>
        <translation>Diet advice</translation>
    </message>
    <message>
        <source>今天</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>近 7 天</source>
        <translation>Last 7 days</translation>
    </message>
</context>
<context>
    <name>AddMealSheet</name>
    <message>
        <source>记一餐</source>
        <translation>Log a meal</translation>
    </message>
    <message>
        <source>选择照片</source>
        <translation>Photo</translation>
    </message>
    <message>
        <source>吃了什么，如：牛肉面一碗 + 卤蛋</source>
        <translation>What you ate, e.g. a bowl of beef noodles + an egg</translation>
    </message>
    <message>
        <source>热量 kcal</source>
        <translation>Calories kcal</translation>
    </message>
    <message>
        <source>估算中…</source>
        <translation>Estimating…</translation>
    </message>
    <message>
        <source>AI 估算</source>
        <translation>AI estimate</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>CalorieTargetSheet</name>
    <message>
        <source>每日热量目标</source>
        <translation>Daily calorie target</translation>
    </message>
    <message>
        <source>留空按身高、体重和年龄自动估算</source>
        <translation>Leave empty to estimate from height, weight and age</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>恢复自动</source>
        <translation>Back to automatic</translation>
    </message>
</context>
<context>
    <name>MoodScreenModel</name>
    <message>
        <source>。</source>
        <translation>. </translation>
    </message>
</context>
<context>
    <name>DocumentOwner</name>
    <message>
        <source>我的</source>
        <translation>Mine</translation>
    </message>
</context>
<context>
    <name>DocumentRenewal</name>
    <message>
        <source>我的</source>
        <translation>my </translation>
    </message>
</context>
</TS>
