<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>车辆</source>
        <translation>Vehicles</translation>
    </message>
    <message>
        <source>房产</source>
        <translation>Property</translation>
    </message>
    <message>
        <source>保险</source>
        <translation>Insurance</translation>
    </message>
    <message>
        <source>早餐</source>
        <translation>Breakfast</translation>
    </message>
    <message>
        <source>午餐</source>
        <translation>Lunch</translation>
    </message>
    <message>
        <source>晚餐</source>
        <translation>Dinner</translation>
    </message>
    <message>
        <source>加餐</source>
        <translation>Snack</translation>
    </message>
    <message>
        <source>昵称</source>
        <translation>Nickname</translation>
    </message>
    <message>
        <source>岚朵平时怎么叫你，如：阿明</source>
        <translation>What Velmor calls you, e.g. Ming</translation>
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
        <source>男 / 女</source>
        <translation>Male / female</translation>
    </message>
    <message>
        <source>YYYY-MM-DD，不知道年份写 --MM-DD</source>
        <translation>YYYY-MM-DD, or --MM-DD without the year</translation>
    </message>
    <message>
        <source>生日按农历</source>
        <translation>Birthday by the lunar calendar</translation>
    </message>
    <message>
        <source>1 表示按农历</source>
        <translation>1 means lunar</translation>
    </message>
    <message>
        <source>出生年份</source>
        <translation>Year of birth</translation>
    </message>
    <message>
        <source>如 1992</source>
        <translation>e.g. 1992</translation>
    </message>
    <message>
        <source>电话</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>表单速填、帮你拟短信时用</source>
        <translation>For quick form filling and drafting messages</translation>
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
        <source>收快递、填表时用</source>
        <translation>For deliveries and forms</translation>
    </message>
    <message>
        <source>职业</source>
        <translation>Occupation</translation>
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
        <source>药物或食物过敏</source>
        <translation>Drug or food allergies</translation>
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
        <source>家庭成员</source>
        <translation>Family members</translation>
    </message>
    <message>
        <source>如 配偶、孩子年龄</source>
        <translation>e.g. spouse, children's ages</translation>
    </message>
    <message>
        <source>每日热量目标</source>
        <translation>Daily calorie target</translation>
    </message>
    <message>
        <source>kcal，留空自动估算</source>
        <translation>kcal; leave empty to estimate</translation>
    </message>
    <message>
        <source>基本信息</source>
        <translation>Basics</translation>
    </message>
    <message>
        <source>你的『%@』和家庭里的『%@』是同一个人吗？</source>
        <translation>Is your “%@” the same person as “%@” in the family?</translation>
    </message>
    <message numerus="yes">
        <source>还有 %n 天</source>
        <translation>
            <numerusform>%n day left</numerusform>
            <numerusform>%n days left</numerusform>
        </translation>
    </message>
    <message>
        <source>今天到期</source>
        <translation>Due today</translation>
    </message>
    <message numerus="yes">
        <source>已过期 %n 天</source>
        <translation>
            <numerusform>Expired %n day ago</numerusform>
            <numerusform>Expired %n days ago</numerusform>
        </translation>
    </message>
    <message>
        <source>中国大陆</source>
        <translation>Mainland China</translation>
    </message>
    <message>
        <source>美国</source>
        <translation>United States</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>自动（%1）</source>
        <translation>Automatic (%1)</translation>
    </message>
    <message>
        <source>农历%@</source>
        <translation>Lunar %@</translation>
    </message>
    <message>
        <source>%@只有 29 天，这次的生日在廿九</source>
        <translation>Lunar month %@ has 29 days this time, so the birthday falls on the 29th</translation>
    </message>
    <message>
        <source>plan.repayments</source>
        <translation>Repayments</translation>
    </message>
    <message>
        <source>证件</source>
        <translation>Documents</translation>
    </message>
    <message>
        <source>生日</source>
        <translation>Birthdays</translation>
    </message>
    <message>
        <source>财务</source>
        <translation>Finance</translation>
    </message>
    <message>
        <source>还款</source>
        <translation>Repayments</translation>
    </message>
    <message>
        <source>心情</source>
        <translation>Mood</translation>
    </message>
    <message>
        <source>健康</source>
        <translation>Health</translation>
    </message>
    <message>
        <source>饮食</source>
        <translation>Diet</translation>
    </message>
    <message>
        <source>笔记</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>提醒</source>
        <translation>Reminders</translation>
    </message>
    <message>
        <source>数字资产</source>
        <translation>Digital assets</translation>
    </message>
    <message><source>%@的%@</source><translation>%@'s %@</translation></message>
    <message><source>尾号 %@</source><translation>ending %@</translation></message>
    <message><source>relation.spouse</source><translation>Spouse</translation></message>
    <message><source>relation.child</source><translation>Child</translation></message>
    <message><source>relation.parent</source><translation>Parent</translation></message>
    <message><source>relation.parent_in_law</source><translation>Parent-in-law</translation></message>
    <message><source>relation.grandparent</source><translation>Grandparent</translation></message>
    <message><source>relation.sibling</source><translation>Sibling</translation></message>
    <message><source>relation.relative_friend</source><translation>Relative or friend</translation></message>
</context>
<context>
    <name>DataStore</name>
    <message>
        <source>磁盘空间已满，请腾出一些空间。</source>
        <translation>The disk is full. Free up some space.</translation>
    </message>
    <message>
        <source>没有权限写入数据文件夹。</source>
        <translation>There is no permission to write to the data folder.</translation>
    </message>
    <message>
        <source>记录库正被另一个程序占用，请稍后再试。</source>
        <translation>Another program is using the record store. Try again later.</translation>
    </message>
    <message>
        <source>读写磁盘时出错，请检查磁盘。</source>
        <translation>Reading or writing the disk failed. Check the disk.</translation>
    </message>
    <message>
        <source>记录库文件已损坏。</source>
        <translation>The record store file is damaged.</translation>
    </message>
    <message>
        <source>记录库没能写入，请稍后再试。</source>
        <translation>The record store could not be written. Try again later.</translation>
    </message>
    <message>
        <source>无法打开记录库“%1”：%2</source>
        <translation>Cannot open the record store “%1”: %2</translation>
    </message>
    <message>
        <source>这个文件不是记录库，或者已经损坏。文件保持原样，没有被改动。</source>
        <translation>This file is not a record store, or it is damaged. The file was left as it is.</translation>
    </message>
    <message>
        <source>记录库文件已损坏。文件保持原样，没有被改动。</source>
        <translation>The record store file is damaged. The file was left as it is.</translation>
    </message>
    <message>
        <source>没有权限读写这个文件或它所在的文件夹。</source>
        <translation>No permission to read and write this file or its folder.</translation>
    </message>
    <message>
        <source>磁盘空间已满。</source>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>读写磁盘时出错。</source>
        <translation>The disk could not be read or written.</translation>
    </message>
    <message>
        <source>记录库出现了无法处理的错误。</source>
        <translation>The record store has an error that cannot be handled.</translation>
    </message>
</context>
</TS>
