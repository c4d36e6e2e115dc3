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
    // "cycle": each line on standard input moves the focus to the next field of the cycle, so
    // the test moves it once the watcher has answered the last move.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    input.setEnabled(argc > 2 && QByteArrayLiteral("cycle") == argv[2]);
    const QStringList order{QStringLiteral("passport"), QStringLiteral("phone"), QStringLiteral("password"),
                            QStringLiteral("passport")};
    qsizetype next = 0;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[64];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input.setEnabled(false);
            return;
        }
        for (ssize_t i = 0; i < count && next < order.size(); ++i) {
            if (buffer[i] != '\n')
                continue;
            const QString name = order.at(next++);
            if (auto *edit = window.findChild<QLineEdit *>(name)) {
                edit->setFocus();
                say(QStringLiteral("FOCUS:%1:%2").arg(name).arg(QDateTime::currentMSecsSinceEpoch()));
            }
        }
    });
    QTimer::singleShot(120000, &app, &QCoreApplication::quit);
    return app.exec();
}
