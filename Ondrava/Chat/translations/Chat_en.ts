<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>ChatScreen</name>
    <message>
        <source>钥匙串已锁定，解锁后才能读取保存的 API Key。点这里解锁</source>
        <translation>The keyring is locked, so the saved API key cannot be read. Tap here to unlock it</translation>
    </message>
    <message><source>返回</source><translation>Back</translation></message>
    <message><source>停止朗读</source><translation>Stop reading</translation></message>
    <message><source>历史对话</source><translation>History</translation></message>
    <message><source>新对话</source><translation>New chat</translation></message>
    <message><source>先配置模型 API Key，就可以开始对话了</source><translation>Set up a model API key to start chatting</translation></message>
    <message><source>嗨，我是%1</source><translation>Hi, I'm %1</translation></message>
    <message><source>我记得你告诉过我的事，也能替你在%1上办事。</source><translation>I remember what you've told me and can get things done on your %1.</translation></message>
    <message><source>电脑</source><translation>computer</translation></message>
    <message><source>帮我记一笔：午饭牛肉面 32 元</source><translation>Log an expense: beef noodles for lunch, 32 yuan</translation></message>
    <message><source>我的证件有哪些快到期了？</source><translation>Which of my documents expire soon?</translation></message>
    <message><source>今天有点累，想聊聊</source><translation>I'm a bit tired today and want to talk</translation></message>
    <message><source>下周三下午 3 点提醒我去体检</source><translation>Remind me of my check-up next Wednesday at 3 pm</translation></message>
    <message><source>根据我的口味推荐今晚吃什么</source><translation>Suggest dinner tonight that suits my taste</translation></message>
    <message><source>显示更早的消息（还有 %1 条）</source><translation>Show earlier messages (%1 more)</translation></message>
    <message><source>正在看图，可能需要一分钟</source><translation>Looking at the image, this may take a minute</translation></message>
    <message><source>一次最多发送 %1 张图片</source><translation>You can send up to %1 images at once</translation></message>
    <message><source>图片读取失败</source><translation>Couldn't read the images</translation></message>
    <message><source>这条消息里好像有密码</source><translation>This message seems to contain a password</translation></message>
    <message><source>发出去的消息会交给 AI 模型。可以隐藏后再发，或者直接在本机保存到数字资产。</source><translation>Messages you send go to the AI model. You can hide it before sending, or save it to your vault on this computer.</translation></message>
    <message><source>保存到数字资产</source><translation>Save to vault</translation></message>
    <message><source>隐藏后发送</source><translation>Hide and send</translation></message>
    <message><source>照常发送</source><translation>Send as is</translation></message>
</context>
<context>
    <name>Composer</name>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message numerus="yes">
        <source>模型服务已经 %n 秒没有回应了。</source>
        <translation>
            <numerusform>The model service has not answered for %n second.</numerusform>
            <numerusform>The model service has not answered for %n seconds.</numerusform>
        </translation>
    </message>
    <message>
        <source>再等等</source>
        <translation>Wait longer</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message><source>图片</source><translation>Images</translation></message>
    <message><source>输入消息</source><translation>Message</translation></message>
    <message><source>问点什么，或让我帮你做点什么</source><translation>Ask anything, or let me do something for you</translation></message>
    <message><source>语音输入</source><translation>Voice input</translation></message>
    <message><source>发送</source><translation>Send</translation></message>
    <message><source>正在听…</source><translation>Listening…</translation></message>
    <message><source>取消</source><translation>Cancel</translation></message>
    <message><source>一次最多发送 %1 张图片</source><translation>You can send up to %1 images at once</translation></message>
    <message><source>当前模型不支持图片，可在「设置 → 模型」的「看图补位」里选一家能看图的服务</source><translation>The current model can't read images; choose a vision-capable service under Settings → Model → Image fallback</translation></message>
    <message><source>待发的第 %1 张图片</source><translation>Draft image %1</translation></message>
    <message><source>移除第 %1 张图片</source><translation>Remove image %1</translation></message>
</context>
<context>
    <name>ToolLine</name>
    <message>
        <source>被中断，结果未知 · </source>
        <translation>Cut off, outcome unknown · </translation>
    </message>
    <message><source>需要你确认</source><translation>Needs your confirmation</translation></message>
    <message><source>确认后会打开对应的系统界面，最终由你完成。</source><translation>After you confirm, the matching system screen opens and you finish there.</translation></message>
    <message><source>允许</source><translation>Allow</translation></message>
    <message><source>拒绝</source><translation>Refuse</translation></message>
    <message><source>已取消 · </source><translation>Cancelled · </translation></message>
    <message><source>已禁止 · </source><translation>Blocked · </translation></message>
    <message><source>未完成 · </source><translation>Not done · </translation></message>
</context>
<context>
    <name>AssistantBlock</name>
    <message><source>重试</source><translation>Retry</translation></message>
    <message><source>复制</source><translation>Copy</translation></message>
    <message><source>已复制</source><translation>Copied</translation></message>
    <message><source>朗读</source><translation>Read aloud</translation></message>
</context>
<context>
    <name>ThinkingDots</name>
    <message><source>正在思考</source><translation>Thinking</translation></message>
    <message><source>%1 · %2 秒</source><translation>%1 · %2 s</translation></message>
</context>
<context>
    <name>StopButton</name>
    <message><source>停止</source><translation>Stop</translation></message>
</context>
<context>
    <name>AIConsentSheet</name>
    <message><source>开始对话前</source><translation>Before you start</translation></message>
    <message><source>为了回答你的问题、替你办事，你在对话中输入的内容，以及为个性化回答附带的档案要点、记忆摘要和你发送的图片，会发送给&lt;b&gt;%1&lt;/b&gt;（%2）处理并返回结果。</source><translation>To answer your questions and act for you, what you type, the profile points and memory summary added for personal answers, and the images you send go to &lt;b&gt;%1&lt;/b&gt; (%2) for processing.</translation></message>
    <message><source>你的档案、记录与对话历史只保存在这台%1上</source><translation>Your profile, records and chat history stay on this %1</translation></message>
    <message><source>电脑</source><translation>computer</translation></message>
    <message><source>岚朵不收集、不出售你的资料和对话，也不用于广告（仅有可在设置中关闭的匿名使用计数）</source><translation>We don't collect or sell your data or chats, nor use them for ads (only an anonymous usage count you can turn off in Settings)</translation></message>
    <message><source>可随时在「设置 → 模型」撤回同意</source><translation>You can withdraw consent at any time under Settings → Model</translation></message>
    <message><source>同意并继续</source><translation>Agree and continue</translation></message>
    <message><source>暂不使用</source><translation>Not now</translation></message>
    <message><source>阅读完整隐私政策</source><translation>Read the full privacy policy</translation></message>
</context>
<context>
    <name>PrivacyPolicy</name>
    <message><source>无法打开隐私政策</source><translation>Couldn't open the privacy policy</translation></message>
</context>
<context>
    <name>SpeechInput</name>
    <message><source>语音识别暂不可用</source><translation>Voice input isn't available for this language on this computer</translation></message>
    <message><source>无法启动录音：%1</source><translation>Couldn't start recording: %1</translation></message>
    <message><source>没有听清，再说一次？</source><translation>Didn't catch that, say it again?</translation></message>
</context>
<context>
    <name>Speaker</name>
    <message>
        <source>朗读中断了，请再试一次</source>
        <translation>Reading aloud stopped. Please try again</translation>
    </message>
    <message>
        <source>这台电脑还不能朗读：没有语音合成服务。在终端运行 sudo apt install speech-dispatcher espeak-ng，装好后重新打开岚朵即可。</source>
        <translation>Reading aloud is not available on this computer: there is no speech service. Run sudo apt install speech-dispatcher espeak-ng in a terminal, then open Velmor again.</translation>
    </message>
</context>
<context>
    <name>ChatCardPresenter</name>
    <message><source>闹钟</source><translation>Alarm</translation></message>
    <message><source>提醒</source><translation>Reminder</translation></message>
    <message><source>日程</source><translation>Event</translation></message>
    <message><source>收入</source><translation>Income</translation></message>
    <message><source>记账</source><translation>Expense</translation></message>
    <message><source>档案</source><translation>Document</translation></message>
    <message><source>亲友</source><translation>Person</translation></message>
    <message><source>待办事项</source><translation>To-do</translation></message>
    <message><source>还款</source><translation>Repayment</translation></message>
    <message><source>账号</source><translation>Account</translation></message>
    <message><source>通话</source><translation>Call</translation></message>
    <message><source>卡片</source><translation>Card</translation></message>
    <message><source>已撤销</source><translation>Undone</translation></message>
    <message><source>已删除</source><translation>Deleted</translation></message>
    <message><source>已完成</source><translation>Done</translation></message>
    <message><source>已关闭</source><translation>Off</translation></message>
    <message><source>删除</source><translation>Delete</translation></message>
    <message><source>完成</source><translation>Done</translation></message>
    <message><source>推迟一天</source><translation>Postpone a day</translation></message>
    <message><source>打开日历</source><translation>Open calendar</translation></message>
    <message><source>撤销这笔</source><translation>Undo this entry</translation></message>
    <message><source>查看档案</source><translation>View document</translation></message>
    <message><source>查看亲友</source><translation>View person</translation></message>
    <message><source>查看还款</source><translation>View repayment</translation></message>
    <message><source>拨打</source><translation>Call</translation></message>
    <message><source>到期 %1</source><translation>Expires %1</translation></message>
</context>
<context>
    <name>ChatCardView</name>
    <message><source>闹钟开关</source><translation>Alarm switch</translation></message>
</context>
<context>
    <name>HistorySheet</name>
    <message><source>历史对话</source><translation>History</translation></message>
    <message><source>还没有对话</source><translation>No conversations yet</translation></message>
    <message><source>删除</source><translation>Delete</translation></message>
</context>
<context>
    <name>DocumentSecrets</name>
    <message><source>号码</source><translation>Number</translation></message>
    <message><source>未填写号码</source><translation>No number filled in</translation></message>
    <message><source>共 %1 张，点开可左右翻看</source><translation>%1 photos in all, open to page through</translation></message>
    <message><source>验证查看号码和照片</source><translation>Verify to see number and photos</translation></message>
    <message><source>验证查看号码</source><translation>Verify to see number</translation></message>
    <message><source>查看%1</source><translation>View %1</translation></message>
    <message><source>查看档案</source><translation>Open record</translation></message>
    <message><source>已复制</source><translation>Copied</translation></message>
    <message><source>复制号码</source><translation>Copy number</translation></message>
    <message><source>查看照片</source><translation>View photos</translation></message>
    <message><source>分享照片</source><translation>Share photos</translation></message>
    <message><source>照片已经不在了</source><translation>The photos are no longer there</translation></message>
    <message><source>收起</source><translation>Hide</translation></message>
</context>
<context>
    <name>UserBubble</name>
    <message>
        <source>来自「%1」的选中文字</source>
        <translation>What I selected in “%1”</translation>
    </message>
    <message>
        <source>我选中的内容</source>
        <translation>What I selected</translation>
    </message>
</context>
<context>
    <name>MessageImages</name>
    <message><source>图片（点按放大）</source><translation>Image (tap to enlarge)</translation></message>
    <message><source>图片</source><translation>Image</translation></message>
</context>
<context>
    <name>MarkdownText</name>
    <message>
        <source>不换行</source>
        <translation>Don’t wrap</translation>
    </message>
    <message>
        <source>自动换行</source>
        <translation>Wrap lines</translation>
    </message>
    <message>
        <source>已完成</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>未完成</source>
        <translation>Not done</translation>
    </message>
</context>
</TS>
