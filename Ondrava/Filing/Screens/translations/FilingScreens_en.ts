<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>StatementPreview</name>
    <message>
        <source>导入账单</source>
        <translation>Import statement</translation>
    </message>
    <message>
        <source>导入%1账单</source>
        <translation>Import %1 statement</translation>
    </message>
    <message>
        <source>支付宝</source>
        <translation>Alipay</translation>
    </message>
    <message>
        <source>微信支付</source>
        <translation>WeChat Pay</translation>
    </message>
    <message numerus="yes">
        <source>%1 · 共 %n 笔，将导入 %2 笔：支出 ¥%3</source>
        <translation>
            <numerusform>%1 · %n entry, %2 to import: spent ¥%3</numerusform>
            <numerusform>%1 · %n entries, %2 to import: spent ¥%3</numerusform>
        </translation>
    </message>
    <message>
        <source>，收入 ¥%1</source>
        <translation>, received ¥%1</translation>
    </message>
    <message>
        <source>导入 %1 笔</source>
        <translation>Import %1</translation>
    </message>
    <message numerus="yes">
        <source>已导入 %n 笔记账</source>
        <translation>
            <numerusform>Imported %n expense</numerusform>
            <numerusform>Imported %n expenses</numerusform>
        </translation>
    </message>
    <message>
        <source>保存失败：数据暂时无法写入，请稍后再试</source>
        <translation>Save failed: the data cannot be written right now, please try again later</translation>
    </message>
    <message>
        <source>退款、不计收支和已经记过的默认不导入</source>
        <translation>Refunds, neutral entries and ones already recorded are left out by default</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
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
        <source>还款</source>
        <translation>Repayment</translation>
    </message>
    <message>
        <source>收入</source>
        <translation>Income</translation>
    </message>
    <message>
        <source>不计收支</source>
        <translation>Neutral</translation>
    </message>
    <message>
        <source>退款</source>
        <translation>Refund</translation>
    </message>
    <message>
        <source>交易未成功</source>
        <translation>Not completed</translation>
    </message>
    <message>
        <source>已记过</source>
        <translation>Already recorded</translation>
    </message>
</context>
<context>
    <name>StatementImportSheet</name>
    <message>
        <source>文件太大：账单文件不能超过 64 MB</source>
        <translation>File too large: a statement file can be at most 64 MB</translation>
    </message>
    <message>
        <source>账单内容太多：解压后超过 64 MB，或表格里的文字太多。请导出较短时间段的账单</source>
        <translation>The statement is too large: over 64 MB unpacked, or too much text in its table. Export a shorter period</translation>
    </message>
    <message>
        <source>没认出账单格式：需要有日期和金额两列</source>
        <translation>Statement format not recognised: it needs a date and an amount column</translation>
    </message>
    <message>
        <source>暂不支持这种文件：请选择支付宝、微信或银行导出的 CSV、XLSX 或 ZIP</source>
        <translation>This file is not supported: choose a CSV, XLSX or ZIP exported from Alipay, WeChat or your bank</translation>
    </message>
    <message>
        <source>正在解压…</source>
        <translation>Unpacking…</translation>
    </message>
    <message>
        <source>解压</source>
        <translation>Unpack</translation>
    </message>
    <message>
        <source>导入账单</source>
        <translation>Import statement</translation>
    </message>
    <message>
        <source>知道了</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>账单压缩包有密码</source>
        <translation>The statement archive has a password</translation>
    </message>
    <message>
        <source>支付宝的密码在“开具交易流水证明”的申请记录里，微信的密码在“微信支付”发来的消息里。密码只用来解压这一次，不会保存。</source>
        <translation>Alipay shows the password in the request record of the transaction statement; WeChat sends it in a message from WeChat Pay. The password is used for this one unpacking only and is not saved.</translation>
    </message>
    <message>
        <source>解压密码</source>
        <translation>Archive password</translation>
    </message>
    <message>
        <source>密码不对，再试一次</source>
        <translation>Wrong password, try again</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>FilingDropTarget</name>
    <message>
        <source>松开以归档</source>
        <translation>Release to file</translation>
    </message>
    <message>
        <source>证件、保单的照片或 PDF → 档案库
支付宝、微信、银行账单 CSV → 记账
机票、火车票、酒店确认单 → 日程与提醒</source>
        <translation>Photos or PDFs of documents and policies → Vault
Alipay, WeChat and bank statements (CSV) → Expenses
Flight, train and hotel confirmations → Calendar and reminders</translation>
    </message>
    <message>
        <source>正在识别 %1</source>
        <translation>Reading %1</translation>
    </message>
</context>
<context>
    <name>ItineraryConfirm</name>
    <message numerus="yes">
        <source>从 %1 识别到 %n 段行程。确认后写入系统日历，并在出发前提醒你。</source>
        <translation>
            <numerusform>Found %n trip segment in %1. Confirm to add it to your calendar with reminders before you leave.</numerusform>
            <numerusform>Found %n trip segments in %1. Confirm to add them to your calendar with reminders before you leave.</numerusform>
        </translation>
    </message>
    <message>
        <source>正在添加…</source>
        <translation>Adding…</translation>
    </message>
    <message>
        <source>确认添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>保存失败：数据暂时无法写入，请稍后再试</source>
        <translation>Save failed: the data cannot be written right now, please try again later</translation>
    </message>
    <message>
        <source>加入日程与提醒</source>
        <translation>Add to calendar and reminders</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>已加入 %1、%2</source>
        <translation>Added %1 and %2</translation>
    </message>
    <message numerus="yes">
        <source>%n 个日程</source>
        <translation>
            <numerusform>%n event</numerusform>
            <numerusform>%n events</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 个提醒</source>
        <translation>
            <numerusform>%n reminder</numerusform>
            <numerusform>%n reminders</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>FilingSheets</name>
    <message>
        <source>暂不支持这种文件</source>
        <translation>This file is not supported yet</translation>
    </message>
    <message>
        <source>没有在文件里找到航班、车次或酒店入住</source>
        <translation>No flight, train or hotel stay found in the file</translation>
    </message>
</context>
</TS>
