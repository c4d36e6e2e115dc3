// A quick-ask question asked with another application's selection, carried on in the main
// window: the main chat shows it as the panel does, the question in its bubble and the selection
// in a chip, never the text the model was sent.
#include "AppLanguage.h"
#include "ChatViewModel.h"
#include "FakeAccessibleDesktop.h"
#include "FakeLLMServer.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "OndravaApplication.h"
#include "QuickAskController.h"
#include "SelectionCapture.h"

using namespace Journey;
using namespace Qt::StringLiterals;

namespace {

class QuickAskContinueJourneyTest : public MainWindowJourney
{
};

} // namespace

TEST_F(QuickAskContinueJourneyTest, AQuestionWithASelectionShowsItsChipInTheMainChat)
{
    LanguageOverride chinese(u"zh"_s);
    FakeLLMServer server;
    ASSERT_TRUE(server.start());
    auto field = std::make_shared<FakeField>();
    field->texts.insert(u"AXSelectedText"_s, u"合同第三条：按月付款"_s);
    auto accessibility = std::make_shared<FakeAccessibility>();
    accessibility->focused = field;
    AppContainer::Deps deps;
    deps.selection = std::make_shared<SelectionCapture>(accessibility, std::make_shared<FakeInput>());
    open(onboarded(containerOver(server, deps)));
    ASSERT_NE(window, nullptr);

    QuickAskController &quick = app->quickAsk();
    quick.toggle();
    ASSERT_EVENTUALLY(!quick.capturing() && quick.context().text.has_value());
    quick.setInput(u"这条什么意思？"_s);
    server.enqueue(FakeLLMServer::textStream({u"意思是每个月付一次。"_s}));
    quick.submit();
    ASSERT_EVENTUALLY(quick.vm() && !quick.vm()->busy() && quick.vm()->messages().size() == 2, 10000);
    // The model was sent the question with the selection in its block.
    ASSERT_TRUE(quick.vm()->messages().first().content.contains(u"\"\"\""_s));

    quick.continueInMainWindow();
    QQuickItem *label = waitShown(u"user-selection-label"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->property("text").toString(), u"来自「Gedit」的选中文字"_s);
    QQuickItem *selection = waitShown(u"user-selection-text"_s);
    ASSERT_NE(selection, nullptr);
    EXPECT_EQ(selection->property("text").toString(), u"合同第三条：按月付款"_s);
    QQuickItem *bubble = waitShown(u"user-bubble"_s);
    ASSERT_NE(bubble, nullptr);
    // The bubble's text is laid out a moment after the bubble.
    QQuickItem *body = nullptr;
    ASSERT_EVENTUALLY((body = shownBelow(bubble, [](QQuickItem *at) { return at->inherits("QQuickTextEdit"); })) != nullptr);
    EXPECT_EQ(body->property("text").toString(), u"这条什么意思？"_s);
    EXPECT_EQ(shownBelow(window->contentItem(), [](QQuickItem *at) { return at->property("text").toString().contains(u"\"\"\""_s); }),
              nullptr);
}
