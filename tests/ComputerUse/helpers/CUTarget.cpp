// A small application for the computer-use driver's tests: buttons that print what was
// activated, a pay step inside a group, text and password fields and a long number. A line
// "focus <button>" on its input moves the keyboard focus to that button; "hang" stops it
// answering anything for 30 s.
//   `CUTarget cover <x> <y>`: a red window above all others that takes no focus;
//   `CUTarget front`: a plain window of another application that comes to the front;
//   `CUTarget many <n>`: a "保存" button, a "姓名" field and labels up to n elements in all.
#include <QApplication>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QThread>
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
    if (args.value(0) == QLatin1String("late")) {
        // An application slow to start: its pid written at once, its window shown only later.
        QCoreApplication::setApplicationName(QStringLiteral("ondrava_cu_late"));
        QFile pidFile(args.value(2));
        if (pidFile.open(QIODevice::WriteOnly))
            pidFile.write(QByteArray::number(QCoreApplication::applicationPid()));
        pidFile.close();
        window.setWindowTitle(QStringLiteral("来晚了"));
        window.setGeometry(100, 300, 300, 200);
        QTimer::singleShot(args.value(1).toInt(), &window, [&window] { window.show(); });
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
    if (args.value(0) == QLatin1String("many")) {
        window.setWindowTitle(QStringLiteral("很多元素"));
        auto *grid = new QGridLayout(&window);
        grid->setSpacing(0);
        auto *save = new QPushButton(QStringLiteral("保存"));
        QObject::connect(save, &QPushButton::clicked, [] { say(QStringLiteral("ACTIVATED:保存")); });
        grid->addWidget(save, 0, 0);
        auto *name = new QLineEdit;
        name->setAccessibleName(QStringLiteral("姓名"));
        QObject::connect(name, &QLineEdit::textChanged, [](const QString &text) { say(QStringLiteral("TYPED:%1").arg(text.size())); });
        grid->addWidget(name, 0, 1);
        // The window and the two controls count too; rows of 30, as a tree is read at most
        // 300 children of one element.
        int remaining = args.value(1).toInt() - 3, row = 0, item = 0;
        while (remaining > 1) {
            auto *line = new QWidget;
            auto *lineLayout = new QHBoxLayout(line);
            lineLayout->setContentsMargins(0, 0, 0, 0);
            --remaining;
            for (int i = 0; i < 30 && remaining > 0; ++i, --remaining)
                lineLayout->addWidget(new QLabel(QStringLiteral("项%1").arg(item++)));
            grid->addWidget(line, 1 + row++, 0, 1, 2);
        }
        // Small enough that every label stays on the screen: what lies off it is not read.
        window.setStyleSheet(QStringLiteral("QLabel { font-size: 6px; }"));
        window.setGeometry(0, 0, 1000, 740);
        window.show();
        QTimer::singleShot(800, [] { say(QStringLiteral("READY")); });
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
        if (line == QLatin1String("hang")) {
            say(QStringLiteral("HANGING"));
            QThread::sleep(30);
        }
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
