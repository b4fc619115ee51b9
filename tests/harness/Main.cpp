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

/// Qt's offscreen platform never frees its screen.
extern "C" Q_DECL_EXPORT const char *__lsan_default_suppressions()
{
    return "leak:QGuiApplicationPrivate::createPlatformIntegration\nleak:libqoffscreen\n";
}
