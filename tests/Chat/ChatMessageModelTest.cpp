#include "ChatMessageModel.h"
#include "MarkdownChunks.h"
#include "MarkdownDocument.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

ChatMessageRow row(qint64 id, const QString &role, const QString &content)
{
    ChatMessageRow r;
    r.id = id;
    r.role = role;
    r.content = content;
    return r;
}

QVariant at(const ChatMessageModel &model, int index, ChatMessageModel::Roles role)
{
    return model.data(model.index(index), role);
}

MarkdownDocument *documentAt(const ChatMessageModel &model, int index)
{
    return qobject_cast<MarkdownDocument *>(at(model, index, ChatMessageModel::DocumentRole).value<QObject *>());
}

} // namespace

// The streaming row stays after the stored rows; rows stored meanwhile go before it; the
// stored reply takes it over in place with its document (text as stored) while a view holds
// that, and lets it go otherwise; a stream that ends without a reply takes its row away; a
// reload keeps it last.
TEST(ChatMessageModel, StreamingRowIsLastAndTheStoredReplyTakesItOver)
{
    ChatMessageModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QList<ChatMessageRow> stored{row(1, QStringLiteral("user"), QStringLiteral("嗨")),
                                       row(2, QStringLiteral("assistant"), QStringLiteral("在")),
                                       row(3, QStringLiteral("user"), QStringLiteral("安排一下"))};
    model.setMessages(stored);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    model.appendStreaming(QString());
    EXPECT_EQ(model.rowCount(), 3);
    model.appendStreaming(QStringLiteral("好的，"));
    model.appendStreaming(QStringLiteral("明天"));
    // The deltas of one turn come in together on the next.
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(model.hasStreaming());
    EXPECT_EQ(model.streamingText(), QStringLiteral("好的，明天"));
    QCoreApplication::processEvents();
    ASSERT_EQ(model.rowCount(), 4);
    model.holdDocument(ChatMessageModel::streamingId); // as the row's view does
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.total(), 3);
    EXPECT_TRUE(at(model, 3, ChatMessageModel::StreamingRole).toBool());
    EXPECT_EQ(at(model, 3, ChatMessageModel::IdRole).toLongLong(), ChatMessageModel::streamingId);
    EXPECT_EQ(at(model, 3, ChatMessageModel::RoleRole).toString(), QStringLiteral("assistant"));
    MarkdownDocument *streamed = documentAt(model, 3);
    ASSERT_EQ(streamed, model.streamingDocument());
    EXPECT_EQ(streamed->text(), QStringLiteral("好的，明天"));
    EXPECT_EQ(documentAt(model, 1), nullptr);

    // A tool row stored while the reply streams comes before it.
    model.appendRow(row(4, QStringLiteral("tool"), QString()));
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(at(model, 3, ChatMessageModel::IdRole).toLongLong(), 4);
    EXPECT_TRUE(at(model, 4, ChatMessageModel::StreamingRole).toBool());

    inserted.clear();
    changed.clear();
    model.appendRow(row(5, QStringLiteral("assistant"), QStringLiteral("好的，明天见。")));
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().first().value<QModelIndex>().row(), 4);
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.total(), 5);
    EXPECT_FALSE(model.hasStreaming());
    EXPECT_EQ(at(model, 4, ChatMessageModel::IdRole).toLongLong(), 5);
    EXPECT_FALSE(at(model, 4, ChatMessageModel::StreamingRole).toBool());
    EXPECT_EQ(documentAt(model, 4), streamed);
    EXPECT_EQ(streamed->text(), QStringLiteral("好的，明天见。"));
    EXPECT_NE(model.streamingDocument(), streamed);
    EXPECT_TRUE(model.streamingText().isEmpty());

    // The row changing changes its document too; once its view goes, the document goes.
    model.updateRow(row(5, QStringLiteral("assistant"), QStringLiteral("好的，后天见。")));
    EXPECT_EQ(streamed->text(), QStringLiteral("好的，后天见。"));
    QPointer<MarkdownDocument> kept(streamed);
    model.releaseDocument(5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(kept);
    EXPECT_EQ(documentAt(model, 4), nullptr);

    // Ended without a stored reply: the row goes.
    removed.clear();
    model.appendStreaming(QStringLiteral("再"));
    QCoreApplication::processEvents();
    ASSERT_EQ(model.rowCount(), 6);
    model.setStreaming(QString());
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(model.hasStreaming());

    // No view holds the streamed document (its row was never built, or its view went): the
    // stored reply does not take it over, and it goes.
    model.appendStreaming(QStringLiteral("没人看"));
    model.holdDocument(ChatMessageModel::streamingId);
    model.releaseDocument(ChatMessageModel::streamingId);
    QPointer<MarkdownDocument> unseen(model.streamingDocument());
    model.appendRow(row(6, QStringLiteral("assistant"), QStringLiteral("没人看。")));
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(at(model, 5, ChatMessageModel::IdRole).toLongLong(), 6);
    EXPECT_EQ(documentAt(model, 5), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(unseen);

    // A reload while a reply streams keeps it last; a reply stored elsewhere than at the end
    // does not take it over.
    model.setStreaming(QStringLiteral("又一段"));
    model.setMessages(stored);
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_TRUE(at(model, 3, ChatMessageModel::StreamingRole).toBool());
    model.appendRow(row(0, QStringLiteral("assistant"), QStringLiteral("更早")));
    ASSERT_EQ(model.rowCount(), 5);
    EXPECT_EQ(at(model, 0, ChatMessageModel::IdRole).toLongLong(), 0);
    EXPECT_TRUE(at(model, 4, ChatMessageModel::StreamingRole).toBool());
}

// A row stands at the height its view last had at the same width, else at one guessed from
// what it shows (more text, taller); the streamed reply's height goes to the stored reply that
// takes it over; a removed row and another conversation forget theirs.
TEST(ChatMessageModel, RowHeightIsTheKeptOneAtThatWidthElseAGuess)
{
    ChatMessageModel model;
    const QString shortReply = QStringLiteral("好的。");
    const QString longReply = QStringLiteral("今天的安排已经记下了，明天上午九点提醒你去医院复查。").repeated(8)
        + QStringLiteral("\n\n- 一\n- 二\n- 三");
    ChatMessageRow withImages = row(3, QStringLiteral("user"), QString());
    withImages.imageNames = QStringList{QStringLiteral("a.png")};
    ChatMessageRow failed = row(4, QStringLiteral("assistant"), QString());
    failed.error = QStringLiteral("网络出错");
    model.setMessages({row(1, QStringLiteral("assistant"), shortReply), row(2, QStringLiteral("assistant"), longReply),
                       withImages, failed, row(5, QStringLiteral("user"), QStringLiteral("问题"))});

    const qreal shortGuess = model.rowHeight(1, 440);
    EXPECT_GT(shortGuess, 0);
    EXPECT_GT(model.rowHeight(2, 440), 3 * shortGuess);
    EXPECT_GT(model.rowHeight(2, 220), model.rowHeight(2, 440)) << "a narrower row wraps to more lines";
    EXPECT_GT(model.rowHeight(3, 440), 100) << "a thumbnail stands in the row";
    EXPECT_GT(model.rowHeight(4, 440), 0);
    EXPECT_EQ(model.rowHeight(99, 440), 0) << "no such row";

    model.keepRowHeight(1, 440, 123);
    EXPECT_EQ(model.rowHeight(1, 440), 123);
    EXPECT_EQ(model.rowHeight(1, 300), model.rowHeight(1, 300.2)) << "another width guesses again";
    EXPECT_NE(model.rowHeight(1, 300), 123);

    model.setStreaming(QStringLiteral("正在写"));
    model.keepRowHeight(ChatMessageModel::streamingId, 440, 321);
    model.appendRow(row(6, QStringLiteral("assistant"), QStringLiteral("正在写完了")));
    EXPECT_EQ(model.rowHeight(6, 440), 321);

    model.removeRow(1);
    model.appendRow(row(1, QStringLiteral("assistant"), shortReply));
    EXPECT_EQ(model.rowHeight(1, 440), shortGuess);

    model.keepRowHeight(5, 440, 77);
    model.setMessages({row(5, QStringLiteral("user"), QStringLiteral("问题"))});
    EXPECT_NE(model.rowHeight(5, 440), 77);
}

// A row whose content changed out of sight forgets the height its view had: a waiting call
// refused to one line would otherwise stand as tall as its card. An update that changes
// nothing keeps it.
TEST(ChatMessageModel, EditedRowGuessesAgain)
{
    ChatMessageModel model;
    ChatMessageRow pending = row(1, QStringLiteral("tool"), QStringLiteral("发邮件"));
    pending.toolStatus = QStringLiteral("pending");
    model.setMessages({pending, row(2, QStringLiteral("assistant"), QStringLiteral("好的。"))});
    model.keepRowHeight(1, 440, 180);
    model.keepRowHeight(2, 440, 50);

    EXPECT_TRUE(model.updateRow(row(2, QStringLiteral("assistant"), QStringLiteral("好的。"))));
    EXPECT_EQ(model.rowHeight(2, 440), 50);

    ChatMessageRow refused = pending;
    refused.toolStatus = QStringLiteral("rejected");
    refused.content = QStringLiteral("已拒绝");
    ASSERT_TRUE(model.updateRow(refused));
    EXPECT_LT(model.rowHeight(1, 440), 60);
    EXPECT_EQ(model.rowHeight(2, 440), 50) << "only the edited row forgets";
}

// The streaming reply, once parsed, guesses the height its Markdown's runs will guess for their
// rows (a table is taller than its lines of text), plus the row under it: it does not jump when
// its text is made.
TEST(ChatMessageModel, StreamingRowGuessesFromItsParsedRows)
{
    ChatMessageModel model;
    QString table = QStringLiteral("| a | b |\n|---|---|\n");
    for (int i = 0; i < 30; ++i)
        table += QStringLiteral("| %1 | x |\n").arg(i);
    model.setStreaming(QStringLiteral("## 表\n\n") + table + QStringLiteral("\n```\none\ntwo\n```\n"));
    MarkdownDocument *document = model.streamingDocument();
    ASSERT_TRUE(QTest::qWaitFor([&] { return document->rows().size() >= 3; }));
    MarkdownRange run(document, 0, nullptr);
    const qreal guess = model.rowHeight(ChatMessageModel::streamingId, 440);
    EXPECT_NEAR(guess, run.guessedHeight(440) + 30, 0.5);
    EXPECT_GT(guess, 30 * 34) << "the table's rows, not its lines of text";
}

// The view each row takes; a row whose type changes (a waiting call answered, a tool's card
// arriving) is announced as a new row, since a list keeps a row's view through a data change.
TEST(ChatMessageModel, DelegateTypeFollowsTheRowAndAChangedTypeMakesANewRow)
{
    chatcard::ChatCard card;
    card.type = QStringLiteral("reminder");
    auto make = [&](const char *role, std::optional<QString> status = std::nullopt, bool withCard = false) {
        ChatMessageRow r = row(1, QString::fromLatin1(role), QStringLiteral("x"));
        r.toolStatus = status;
        if (withCard)
            r.card = card;
        return r;
    };
    const struct
    {
        ChatMessageRow row;
        ChatMessageModel::DelegateType type;
    } cases[] = {
        {make("user"), ChatMessageModel::User},
        {make("assistant"), ChatMessageModel::Assistant},
        {make("system"), ChatMessageModel::Assistant},
        {make("tool", QStringLiteral("pending")), ChatMessageModel::PendingTool},
        {make("tool", QStringLiteral("done")), ChatMessageModel::Tool},
        {make("tool", QStringLiteral("pending"), true), ChatMessageModel::Card},
        {make("card", std::nullopt, true), ChatMessageModel::Card},
        {make("card"), ChatMessageModel::Empty},
        {make("event"), ChatMessageModel::Event},
        {make("intent"), ChatMessageModel::Intent},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChatMessageModel::delegateTypeOf(c.row), c.type) << c.row.role.toStdString();

    ChatMessageModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ChatMessageRow call = make("tool", QStringLiteral("pending"));
    model.setMessages({row(0, QStringLiteral("user"), QStringLiteral("记一下")), call});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    call.toolArgs = QStringLiteral("{}"); // the same type: changed in place
    ASSERT_TRUE(model.updateRow(call));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(inserted.size(), 0);

    call.toolStatus = QStringLiteral("done");
    ASSERT_TRUE(model.updateRow(call));
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(at(model, 1, ChatMessageModel::DelegateTypeRole).toInt(), int(ChatMessageModel::Tool));
    EXPECT_EQ(at(model, 1, ChatMessageModel::IdRole).toLongLong(), 1);
}
