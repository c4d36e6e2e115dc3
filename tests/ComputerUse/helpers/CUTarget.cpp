// A small application for the computer-use driver's tests: buttons that print what was
// activated, a pay step inside a group, text and password fields and a long number. A line
// "focus <button>" on its input moves the keyboard focus to that button.
//   `CUTarget cover <x> <y>`: a red window above all others that takes no focus;
//   `CUTarget front`: a plain window of another application that comes to the front.
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QWidget window;
    if (args.value(0) == QLatin1String("cover")) {
        // Another application's window, not one the session may take for its target.
        QCoreApplication::setApplicationName(QStringLiteral("ondrava_cu_cover"));
        window.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        window.setAttribute(Qt::WA_ShowWithoutActivating);
        window.setStyleSheet(QStringLiteral("background: #ff0000"));
        window.setGeometry(args.value(1).toInt(), args.value(2).toInt(), 300, 80);
        window.show();
        QTimer::singleShot(500, [] { say(QStringLiteral("READY")); });
        return app.exec();
    }
    if (args.value(0) == QLatin1String("front")) {
        QCoreApplication::setApplicationName(QStringLiteral("ondrava_cu_other"));
        window.setWindowTitle(QStringLiteral("别的窗口"));
        window.setGeometry(500, 100, 300, 200);
        window.show();
        QTimer::singleShot(500, [] { say(QStringLiteral("READY")); });
        return app.exec();
    }

    window.setWindowTitle(QStringLiteral("代办测试"));
    auto *layout = new QVBoxLayout(&window);
    QList<QPushButton *> buttons;
    auto button = [&](QLayout *into, const QString &text) {
        auto *b = new QPushButton(text);
        QObject::connect(b, &QPushButton::clicked, [text] { say(QStringLiteral("ACTIVATED:") + text); });
        into->addWidget(b);
        buttons << b;
        return b;
    };
    button(layout, QStringLiteral("保存"));
    auto *group = new QGroupBox(QStringLiteral("确认付款"));
    auto *groupLayout = new QVBoxLayout(group);
    button(groupLayout, QStringLiteral("下一步"));
    layout->addWidget(group);
    button(layout, QStringLiteral("立即支付"));
    button(layout, QStringLiteral("提交订单"));
    auto *name = new QLineEdit;
    name->setAccessibleName(QStringLiteral("姓名"));
    layout->addWidget(name);
    auto *password = new QLineEdit;
    password->setAccessibleName(QStringLiteral("登录"));
    password->setEchoMode(QLineEdit::Password);
    password->setText(QStringLiteral("secret"));
    layout->addWidget(password);
    layout->addWidget(new QLabel(QStringLiteral("证件号 11010519491231002X")));
    QObject::connect(name, &QLineEdit::textChanged, [](const QString &text) { say(QStringLiteral("TEXT:") + text); });
    QObject::connect(password, &QLineEdit::textChanged, [] { say(QStringLiteral("PASSWORD CHANGED")); });

    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QSocketNotifier notifier(0, QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        const QString line = QString::fromUtf8(input.readLine()).trimmed();
        if (line.startsWith(QLatin1String("focus ")))
            for (QPushButton *b : std::as_const(buttons))
                if (b->text() == line.mid(6)) {
                    b->setFocus();
                    say(QStringLiteral("FOCUSED:") + b->text());
                }
    });

    window.resize(400, 420);
    window.move(40, 40);
    window.show();
    QTimer::singleShot(800, [] { say(QStringLiteral("READY")); });
    return app.exec();
}
