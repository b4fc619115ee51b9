#include <QGuiApplication>
#include <QTimer>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication app(argc, argv);

    // Inside the event loop, as a client's code runs.
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(RUN_ALL_TESTS()); });
    return QCoreApplication::exec();
}
