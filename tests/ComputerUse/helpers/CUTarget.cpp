// A small application for the computer-use driver's tests: buttons that print what was
// activated, a pay step inside a group, text and password fields and a long number.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("代办测试"));
    auto *layout = new QVBoxLayout(&window);
    auto button = [&](QLayout *into, const QString &text) {
        auto *b = new QPushButton(text);
        QObject::connect(b, &QPushButton::clicked, [text] {
            std::printf("ACTIVATED:%s\n", text.toUtf8().constData());
            std::fflush(stdout);
        });
        into->addWidget(b);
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
    QObject::connect(name, &QLineEdit::textChanged, [](const QString &text) {
        std::printf("TEXT:%s\n", text.toUtf8().constData());
        std::fflush(stdout);
    });
    window.resize(400, 420);
    window.move(40, 40);
    window.show();
    QTimer::singleShot(800, [] {
        std::printf("READY\n");
        std::fflush(stdout);
    });
    return app.exec();
}
