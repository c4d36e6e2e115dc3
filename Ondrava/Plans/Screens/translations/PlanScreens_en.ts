<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Ondrava</name>
    <message>
        <source> · 多付利息 %1</source>
        <translation> · %1 more interest</translation>
    </message>
    <message>
        <source> · 省下利息 %1</source>
        <translation> · %1 less interest</translation>
    </message>
    <message>
        <source>%1 记为已还：%2</source>
        <translation>Recorded as paid on %1: %2</translation>
    </message>
    <message>
        <source>「%1」还剩 %2 没还。帮我想一段得体、不伤感情的话提醒对方还钱。</source>
        <translation>“%1” still owes me %2. Help me write a tactful, friendly message reminding them to pay me back.</translation>
    </message>
    <message>
        <source>下次：%1 %2</source>
        <translation>Next: %1 %2</translation>
    </message>
    <message>
        <source>不关联</source>
        <translation>None</translation>
    </message>
    <message>
        <source>与银行可能有几分钱差异，以银行为准</source>
        <translation>May differ from your bank by a few cents; your bank’s figures count</translation>
    </message>
    <message>
        <source>从第 %1 期起 · 点按可删除</source>
        <translation>From period %1 · Tap to delete</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>保存并提醒我</source>
        <translation>Save and remind me</translation>
    </message>
    <message>
        <source>信用卡</source>
        <translation>Credit card</translation>
    </message>
    <message>
        <source>信用卡、花呗、白条账单</source>
        <translation>Credit card and pay-later bills</translation>
    </message>
    <message>
        <source>借给别人或向别人借的钱</source>
        <translation>Money lent to or borrowed from someone</translation>
    </message>
    <message numerus="yes">
        <source>共 %n 期，总还款 %1</source>
        <translation>
            <numerusform>%n period, %1 in total</numerusform>
            <numerusform>%n periods, %1 in total</numerusform>
        </translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>删除「%1」？</source>
        <translation>Delete “%1”?</translation>
    </message>
    <message>
        <source>删除后会按没有这条记录重新计算还款计划。</source>
        <translation>The schedule will be recalculated without this record.</translation>
    </message>
    <message>
        <source>删除这条记录</source>
        <translation>Delete this record</translation>
    </message>
    <message>
        <source>剩余期数 %1 → %2 · 下一期 %3 → %4</source>
        <translation>Periods left %1 → %2 · Next %3 → %4</translation>
    </message>
    <message>
        <source>剩余本金</source>
        <translation>Principal left</translation>
    </message>
    <message>
        <source>历月账单</source>
        <translation>Monthly bills</translation>
    </message>
    <message>
        <source>填写本期金额</source>
        <translation>Enter this bill</translation>
    </message>
    <message>
        <source>填好金额、期限和利率，就能看到月供</source>
        <translation>Enter the amount, term and rate to see the monthly payment</translation>
    </message>
    <message>
        <source>实还 %1</source>
        <translation>Paid %1</translation>
    </message>
    <message>
        <source>实际还款额</source>
        <translation>Amount actually paid</translation>
    </message>
    <message>
        <source>对方已还清</source>
        <translation>They paid it all back</translation>
    </message>
    <message>
        <source>对方还欠</source>
        <translation>They still owe</translation>
    </message>
    <message>
        <source>对方：%1</source>
        <translation>With: %1</translation>
    </message>
    <message>
        <source>已按自动扣款算作已还；如果没扣成功，在「编辑」里关掉自动扣款</source>
        <translation>Counted as paid by automatic debit; if the debit failed, turn automatic debit off in “Edit”</translation>
    </message>
    <message>
        <source>已标记为已还</source>
        <translation>Marked as paid</translation>
    </message>
    <message>
        <source>已由归还记录抵扣。要撤销，在下面的「归还记录」里删除对应的那笔</source>
        <translation>Covered by repayments. To undo it, delete that repayment under “Repayments” below</translation>
    </message>
    <message>
        <source>已结清</source>
        <translation>Closed</translation>
    </message>
    <message>
        <source>已还期数</source>
        <translation>Periods paid</translation>
    </message>
    <message>
        <source>已还清</source>
        <translation>Paid off</translation>
    </message>
    <message>
        <source>年利率改为 %1%</source>
        <translation>Annual rate changed to %1%</translation>
    </message>
    <message>
        <source>归还记录</source>
        <translation>Repayments</translation>
    </message>
    <message>
        <source>待还</source>
        <translation>To pay</translation>
    </message>
    <message>
        <source>总手续费 %1</source>
        <translation>Fees in total %1</translation>
    </message>
    <message>
        <source>我已还清</source>
        <translation>I paid it all back</translation>
    </message>
    <message>
        <source>我还欠</source>
        <translation>I still owe</translation>
    </message>
    <message>
        <source>房贷、车贷、消费贷，顺便当计算器</source>
        <translation>Mortgage, car or consumer loan; a calculator too</translation>
    </message>
    <message>
        <source>按先后抵扣各期，多还的算到后面几期</source>
        <translation>Applied to the periods in order; any extra goes to the next ones</translation>
    </message>
    <message>
        <source>换成%1：首月 %2，总利息 %3（多付 %4）</source>
        <translation>With %1: first month %2, interest %3 (%4 more)</translation>
    </message>
    <message>
        <source>换成%1：首月 %2，总利息 %3（少付 %4）</source>
        <translation>With %1: first month %2, interest %3 (%4 less)</translation>
    </message>
    <message>
        <source>提前还款</source>
        <translation>Prepay</translation>
    </message>
    <message>
        <source>提前还款 %1</source>
        <translation>Prepaid %1</translation>
    </message>
    <message>
        <source>撤销已还</source>
        <translation>Undo payment</translation>
    </message>
    <message>
        <source>新建信用卡账单</source>
        <translation>New card bill</translation>
    </message>
    <message>
        <source>新建借贷</source>
        <translation>New personal loan</translation>
    </message>
    <message>
        <source>新建贷款</source>
        <translation>New loan</translation>
    </message>
    <message>
        <source>月供</source>
        <translation>Monthly payment</translation>
    </message>
    <message>
        <source>末月 %1</source>
        <translation>Last month %1</translation>
    </message>
    <message>
        <source>本期账单</source>
        <translation>This bill</translation>
    </message>
    <message>
        <source>本金 %1 / 利息 %2</source>
        <translation>Principal %1 / interest %2</translation>
    </message>
    <message>
        <source>本金 %1 · 已还 %2 · 利息 %3</source>
        <translation>Principal %1 · repaid %2 · interest %3</translation>
    </message>
    <message>
        <source>标记本期已收</source>
        <translation>Mark this period received</translation>
    </message>
    <message>
        <source>标记本期已还</source>
        <translation>Mark this period paid</translation>
    </message>
    <message>
        <source>没约定</source>
        <translation>Not agreed</translation>
    </message>
    <message>
        <source>第 %1 期 · %2</source>
        <translation>Period %1 · %2</translation>
    </message>
    <message>
        <source>第 %1 期之后 · 点按可删除</source>
        <translation>After period %1 · Tap to delete</translation>
    </message>
    <message>
        <source>约定还款日</source>
        <translation>Agreed repayment day</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>花呗</source>
        <translation>Huabei</translation>
    </message>
    <message>
        <source>让岚朵帮我想想怎么开口</source>
        <translation>Ask the assistant how to bring it up</translation>
    </message>
    <message>
        <source>记一笔归还</source>
        <translation>Record a repayment</translation>
    </message>
    <message>
        <source>记一笔部分归还；如果已经全部还清，用「已还清」按钮</source>
        <translation>Record a partial repayment; if it is all paid back, use the “paid it all back” button</translation>
    </message>
    <message>
        <source>记录时若同时记了一笔支出，那笔支出会保留在「财务」里；不需要的话请到那里删除。</source>
        <translation>An expense recorded with it stays in “Finance”; delete it there if you do not need it.</translation>
    </message>
    <message>
        <source>调整利率</source>
        <translation>Change rate</translation>
    </message>
    <message>
        <source>还款计划表</source>
        <translation>Schedule</translation>
    </message>
    <message>
        <source>这一期已经记过了</source>
        <translation>This payment is already recorded</translation>
    </message>
    <message>
        <source>这个还款计划已经不在了</source>
        <translation>This repayment plan no longer exists</translation>
    </message>
    <message>
        <source>这样提前还款算不出来，检查一下金额</source>
        <translation>This prepayment cannot be computed; check the amount</translation>
    </message>
    <message>
        <source>逾期</source>
        <translation>Overdue</translation>
    </message>
    <message>
        <source>首月</source>
        <translation>First month</translation>
    </message>
</context>
<context>
    <name>AmountSheet</name>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
</context>
<context>
    <name>LoanResultView</name>
    <message>
        <source>总利息</source>
        <translation>Interest</translation>
    </message>
</context>
<context>
    <name>PeriodSheet</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>撤销已还</source>
        <translation>Undo payment</translation>
    </message>
</context>
<context>
    <name>PlanDetailScreen</name>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>它的还款记录会一起删除；已经记下的支出保留在「财务」里。</source>
        <translation>Its records are deleted with it; expenses already recorded stay in “Finance”.</translation>
    </message>
    <message>
        <source>归还记录</source>
        <translation>Repayments</translation>
    </message>
    <message>
        <source>未生效</source>
        <translation>Not in effect</translation>
    </message>
    <message>
        <source>结清</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>还款时同时记账</source>
        <translation>Record an expense with each payment</translation>
    </message>
    <message>
        <source>还没有归还记录</source>
        <translation>No repayments yet</translation>
    </message>
    <message>
        <source>这个还款计划已经不在了</source>
        <translation>This repayment plan no longer exists</translation>
    </message>
    <message>
        <source>重新开启</source>
        <translation>Reopen</translation>
    </message>
    <message>
        <source>默认关闭，避免预算重复计算</source>
        <translation>Off by default, so the budget does not count it twice</translation>
    </message>
</context>
<context>
    <name>PlanDialog</name>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PlanEditorScreen</name>
    <message>
        <source>不计息留空</source>
        <translation>Leave empty for no interest</translation>
    </message>
    <message>
        <source>借款日期</source>
        <translation>Loan date</translation>
    </message>
    <message>
        <source>关联亲友</source>
        <translation>Linked person</translation>
    </message>
    <message>
        <source>分期还</source>
        <translation>In instalments</translation>
    </message>
    <message>
        <source>到期一次还</source>
        <translation>All at once</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>如：100万</source>
        <translation>e.g. 1000000</translation>
    </message>
    <message>
        <source>如：借给小王</source>
        <translation>e.g. Lent to Wang</translation>
    </message>
    <message>
        <source>如：房贷</source>
        <translation>e.g. Mortgage</translation>
    </message>
    <message>
        <source>如：招行信用卡</source>
        <translation>e.g. CMB credit card</translation>
    </message>
    <message>
        <source>已开自动还款</source>
        <translation>Automatic payment on</translation>
    </message>
    <message>
        <source>年利率（%）</source>
        <translation>Annual rate (%)</translation>
    </message>
    <message>
        <source>怎么还</source>
        <translation>Repayment</translation>
    </message>
    <message>
        <source>我借入</source>
        <translation>I borrowed</translation>
    </message>
    <message>
        <source>我借出</source>
        <translation>I lent</translation>
    </message>
    <message>
        <source>无息留空</source>
        <translation>Leave empty for no interest</translation>
    </message>
    <message>
        <source>期数</source>
        <translation>Periods</translation>
    </message>
    <message>
        <source>期限</source>
        <translation>Term</translation>
    </message>
    <message>
        <source>模板</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>每月几号还</source>
        <translation>Day of month</translation>
    </message>
    <message>
        <source>每期费率（%）</source>
        <translation>Fee per period (%)</translation>
    </message>
    <message>
        <source>约定还款日</source>
        <translation>Agreed repayment day</translation>
    </message>
    <message>
        <source>自动扣款</source>
        <translation>Automatic debit</translation>
    </message>
    <message>
        <source>账单日后几天</source>
        <translation>Days after statement</translation>
    </message>
    <message>
        <source>账单日后天数</source>
        <translation>Days after statement</translation>
    </message>
    <message>
        <source>账单日（每月几号）</source>
        <translation>Statement day (of month)</translation>
    </message>
    <message>
        <source>贷款金额（元）</source>
        <translation>Loan amount (yuan)</translation>
    </message>
    <message>
        <source>过了还款日就算已还</source>
        <translation>Counts as paid after the due day</translation>
    </message>
    <message>
        <source>过了还款日就算已还，只在前一天提醒你留够钱</source>
        <translation>Counts as paid after the due day; you are only reminded the day before to keep enough money</translation>
    </message>
    <message>
        <source>还款方式</source>
        <translation>Method</translation>
    </message>
    <message>
        <source>还款日</source>
        <translation>Due day</translation>
    </message>
    <message>
        <source>还款时同时记账</source>
        <translation>Record an expense with each payment</translation>
    </message>
    <message>
        <source>选择日期</source>
        <translation>Choose a date</translation>
    </message>
    <message>
        <source>金额（元）</source>
        <translation>Amount (yuan)</translation>
    </message>
    <message>
        <source>首次还款日</source>
        <translation>First payment day</translation>
    </message>
    <message>
        <source>默认关闭，避免预算重复计算</source>
        <translation>Off by default, so the budget does not count it twice</translation>
    </message>
</context>
<context>
    <name>PlanKindPicker</name>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
</context>
<context>
    <name>PrepaySheet</name>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>减少月供</source>
        <translation>Lower payments</translation>
    </message>
    <message>
        <source>在第几期之后</source>
        <translation>After period</translation>
    </message>
    <message>
        <source>如：100万</source>
        <translation>e.g. 1000000</translation>
    </message>
    <message>
        <source>提前还款</source>
        <translation>Prepay</translation>
    </message>
    <message>
        <source>提前还款金额（元）</source>
        <translation>Prepayment (yuan)</translation>
    </message>
    <message>
        <source>缩短期限</source>
        <translation>Shorter term</translation>
    </message>
</context>
<context>
    <name>RateSheet</name>
    <message>
        <source>从第几期起</source>
        <translation>From period</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>新的年利率（%）</source>
        <translation>New annual rate (%)</translation>
    </message>
    <message>
        <source>调整利率</source>
        <translation>Change rate</translation>
    </message>
</context>
<context>
    <name>RepaymentsScreen</name>
    <message>
        <source>借出未收</source>
        <translation>Lent, not returned</translation>
    </message>
    <message>
        <source>剩余负债</source>
        <translation>Debt left</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>本月待还</source>
        <translation>Due this month</translation>
    </message>
    <message>
        <source>还没有还款计划。也可以直接在对话里说：房贷 100 万 30 年 3.1%，每月 15 号还。</source>
        <translation>No repayment plans yet. You can also just say in the chat: mortgage 1,000,000 over 30 years at 3.1%, paid on the 15th.</translation>
    </message>
</context>
<context>
    <name>StartMonthRow</name>
    <message>
        <source>往前一个月</source>
        <translation>One month back</translation>
    </message>
    <message>
        <source>往后一个月</source>
        <translation>One month forward</translation>
    </message>
    <message>
        <source>第 1 期账单月</source>
        <translation>First statement month</translation>
    </message>
    <message>
        <source>这张卡已经有已还或账单金额的记录，第 1 期账单月不能再改；需要的话请新建一张</source>
        <translation>This card already has payments or bill amounts recorded, so its first statement month can no longer change; add a new card if needed</translation>
    </message>
</context>
</TS>
