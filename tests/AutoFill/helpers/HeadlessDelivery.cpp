// Delivers a text where the program has no clipboard at all (no graphical application object),
// to the test's stand-in field that typing does not reach, and prints the outcome and the key
// chords sent, one per line.
#include "FakeAccessibleDesktop.h"
#include "FieldInserter.h"
#include "SelectionCapture.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    auto field = std::make_shared<FakeField>();
    field->writable = false;
    auto accessibility = std::make_shared<FakeAccessibility>();
    accessibility->focused = field;
    auto input = std::make_shared<FakeInput>();
    input->field = field;
    input->typingReaches = false;
    SelectionCapture desktop(accessibility, input);
    FieldInserter inserter(desktop);

    FieldInserter::Timing timing;
    timing.activationPauseMs = 1;
    timing.frontLooks = 1;
    timing.frontLookMs = 1;
    timing.modifierSeconds = 0.05;
    timing.typingChecks = 1;
    timing.typingCheckMs = 1;
    timing.restorePauseMs = 1;
    const auto outcome =
        QCoro::waitFor(inserter.deliver(QStringLiteral("E12345678"), inserter.currentTarget(), timing));
    const char *name = outcome == FieldInserter::Outcome::failed   ? "failed"
                       : outcome == FieldInserter::Outcome::copied ? "copied"
                       : outcome == FieldInserter::Outcome::pasted ? "pasted"
                                                                    : "filled";
    std::printf("%s\n%s\n", name, input->chords.join(u',').toUtf8().constData());
    return 0;
}
