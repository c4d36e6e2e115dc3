// A form for the fill tests: an empty field, a filled one, a password box, a passport-number
// field and a phone field. The field named on the command line has the focus; every change
// is reported as "TEXT:<name>:<value>".
#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace {

void say(const QString &line)
{
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("FillTarget"));
    const QString focused = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("empty");

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    QLineEdit *toFocus = nullptr;
    auto add = [&](const QString &name, const QString &text, const QString &placeholder, bool password) {
        auto *edit = new QLineEdit(text);
        edit->setObjectName(name);
        edit->setAccessibleName(name == QLatin1String("phone") ? QStringLiteral("手机号") : QString());
        edit->setPlaceholderText(placeholder);
        if (password)
            edit->setEchoMode(QLineEdit::Password);
        QObject::connect(edit, &QLineEdit::textChanged,
                         [name](const QString &value) { say(QStringLiteral("TEXT:") + name + u':' + value); });
        layout->addWidget(edit);
        if (name == focused)
            toFocus = edit;
    };
    add(QStringLiteral("empty"), QString(), QString(), false);
    add(QStringLiteral("filled"), QStringLiteral("No. "), QString(), false);
    add(QStringLiteral("password"), QString(), QStringLiteral("护照号码"), true);
    add(QStringLiteral("passport"), QString(), QStringLiteral("Passport No."), false);
    add(QStringLiteral("phone"), QString(), QString(), false);
    window.resize(320, 260);
    window.show();
    window.activateWindow();
    if (toFocus) {
        toFocus->setFocus();
        toFocus->end(false);
    }
    QTimer::singleShot(400, [&window, toFocus] {
        window.activateWindow();
        if (toFocus)
            toFocus->setFocus();
        say(QStringLiteral("READY"));
    });
    // "cycle": the focus moves through the fields once the watcher says on standard input that
    // it has started.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(argc > 2 && QByteArrayLiteral("cycle") == argv[2]);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&window, &input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            return;
        input.setEnabled(false);
        const QStringList order{QStringLiteral("passport"), QStringLiteral("phone"), QStringLiteral("password"),
                                QStringLiteral("passport")};
        for (qsizetype i = 0; i < order.size(); ++i) {
            QTimer::singleShot(1000 + int(i) * 700, [&window, name = order.at(i)] {
                if (auto *edit = window.findChild<QLineEdit *>(name)) {
                    edit->setFocus();
                    say(QStringLiteral("FOCUS:%1:%2").arg(name).arg(QDateTime::currentMSecsSinceEpoch()));
                }
            });
        }
    });
    QTimer::singleShot(40000, &app, &QCoreApplication::quit);
    return app.exec();
}
