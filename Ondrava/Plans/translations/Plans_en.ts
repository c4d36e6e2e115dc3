<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source>plan.due_today</source>
        <translation>Due today</translation>
    </message>
    <message>
        <source>plan.state.paid</source>
        <translation>Paid</translation>
    </message>
    <message>
        <source>plan.years</source>
        <translation>years</translation>
    </message>
    <message>
        <source>plan.months</source>
        <translation>months</translation>
    </message>
    <message>
        <source>plan.repayments</source>
        <translation>Repayments</translation>
    </message>
    <message>
        <source>还有 %1 天</source>
        <translation>%1 days left</translation>
    </message>
    <message>
        <source>逾期 %1 天</source>
        <translation>%1 days overdue</translation>
    </message>
    <message>
        <source>今天到期</source>
        <translation>Due today</translation>
    </message>
    <message>
        <source>这些参数算不出来，检查一下数字</source>
        <translation>These figures can't be computed. Check the numbers.</translation>
    </message>
    <message>
        <source>需要更新 App 才能查看</source>
        <translation>Update the app to view this plan</translation>
    </message>
    <message>
        <source>需要更新 App 才能记录</source>
        <translation>Update the app to record this</translation>
    </message>
    <message>
        <source>操作失败</source>
        <translation>Something went wrong</translation>
    </message>
    <message>
        <source>算贷款</source>
        <translation>Loan calculator</translation>
    </message>
    <message>
        <source>查看还款计划</source>
        <translation>View repayment plans</translation>
    </message>
    <message>
        <source>查看还款计划详情</source>
        <translation>View repayment plan</translation>
    </message>
    <message>
        <source>保存还款计划</source>
        <translation>Save repayment plan</translation>
    </message>
    <message>
        <source>记录还款</source>
        <translation>Record repayment</translation>
    </message>
    <message>
        <source>试算提前还款</source>
        <translation>Simulate prepayment</translation>
    </message>
</context>
</TS>
