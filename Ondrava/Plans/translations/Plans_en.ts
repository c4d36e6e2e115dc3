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
    <message numerus="yes">
        <source>还有 %n 天</source>
        <translation>
            <numerusform>%n day left</numerusform>
            <numerusform>%n days left</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>逾期 %n 天</source>
        <translation>
            <numerusform>%n day overdue</numerusform>
            <numerusform>%n days overdue</numerusform>
        </translation>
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
    <message>
        <source>金额看不懂</source>
        <translation>Can't read the amount</translation>
    </message>
    <message>
        <source>期限应在 1 到 600 个月（50 年）之间</source>
        <translation>The term must be 1 to 600 months (50 years)</translation>
    </message>
    <message>
        <source>利率请填 0 到 100 之间的数字，如 3.1</source>
        <translation>Enter a rate from 0 to 100, such as 3.1</translation>
    </message>
    <message>
        <source>费率请填 0 到 100 之间的数字，如 0.6</source>
        <translation>Enter a fee rate from 0 to 100, such as 0.6</translation>
    </message>
    <message>
        <source>账单日应在 1 到 31 号之间</source>
        <translation>The statement day must be 1 to 31</translation>
    </message>
    <message>
        <source>还款日应在 1 到 31 号之间</source>
        <translation>The due day must be 1 to 31</translation>
    </message>
    <message>
        <source>账单日后天数应在 1 到 60 之间</source>
        <translation>Days after the statement must be 1 to 60</translation>
    </message>
    <message>
        <source>约定还款日不能早于借款日期</source>
        <translation>The due date can't be before the loan date</translation>
    </message>
    <message>
        <source>这张卡已经有已还或账单金额的记录，第 1 期账单月不能再改；需要的话请新建一张</source>
        <translation>This card already has payments or statement amounts, so its first statement month can't change. Create a new card if needed.</translation>
    </message>
    <message>
        <source>这笔贷款已经还清，不能提前还款</source>
        <translation>This loan is paid off; no prepayment is possible</translation>
    </message>
    <message>
        <source>只有 1 期的贷款不能提前还款</source>
        <translation>A loan of one payment can't be prepaid</translation>
    </message>
    <message>
        <source>等本等费（信用卡分期）不支持提前还款</source>
        <translation>Installments with fee can't be prepaid</translation>
    </message>
    <message>
        <source>现在没有可以记录的期数</source>
        <translation>There is no payment to record now</translation>
    </message>
    <message>
        <source>期数请填 1 到 %1</source>
        <translation>Enter a payment number from 1 to %1</translation>
    </message>
    <message>
        <source>第 %1 期已有提前还款 %2，要改请先删除那条记录</source>
        <translation>Payment %1 already has a prepayment of %2. Delete it first to change it.</translation>
    </message>
    <message>
        <source>第 %1 期起已有利率调整（%2%），要改请先删除那条记录</source>
        <translation>A rate change (%2%) already starts at payment %1. Delete it first to change it.</translation>
    </message>
    <message>
        <source>这笔贷款已经还清，没有可调整利率的期数</source>
        <translation>This loan is paid off; no payment is left for a rate change</translation>
    </message>
    <message>
        <source>收回</source>
        <translation>Collect</translation>
    </message>
    <message>
        <source>金额未填</source>
        <translation>No amount yet</translation>
    </message>
</context>
</TS>
