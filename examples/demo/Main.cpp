/*
 * Runs the demo's chapters inside a Qt event loop, with the log going to a temporary file and the
 * story to the console. The exit code tells whether all chapters passed, and it also decides if
 * the log is removed. Logging is set up before the application object exists, so messages from its
 * start are caught too.
 */
#include "Demo.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryFile>
#include <QTimer>

#include <fstream>
#include <iostream>
#include <mutex>

namespace {

std::mutex logMutex;
std::ofstream logFile;

void writeToLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Qt calls the handler on the thread that logs, so lines from several threads would otherwise
    // mix in the stream.
    const std::lock_guard lock(logMutex);
    logFile << qFormatLogMessage(type, context, text).toStdString() << std::endl;
}

QString startLog()
{
    // Serves to create a file with a unique name. Without auto-removal it stays when this object
    // goes, and the stream opens it by that name.
    QTemporaryFile file(QDir::temp().filePath("ixo-demo-XXXXXX.log"));
    file.setAutoRemove(false);
    file.open();
    logFile.open(QFile::encodeName(file.fileName()).toStdString());
    qSetMessagePattern("%{time hh:mm:ss.zzz} %{type} %{category}: %{message}");
    qInstallMessageHandler(writeToLog);
    return file.fileName();
}

/// Removes the log of a run in which everything happened. What is logged later, as the process ends, is lost.
void removeLog(const QString &path)
{
    const std::lock_guard lock(logMutex);
    logFile.close();
    QFile::remove(path);
}

} // namespace

int main(int argc, char **argv)
{
    const QString logPath = startLog();
    std::cout << "The engine's log goes to " << logPath.toStdString() << ", and stays there if a step fails."
              << std::endl;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication app(argc, argv);

    // Started from the running loop, because exit() has no effect before exec().
    QTimer::singleShot(0, &app, [] {
        const bool allDone = Demo::runChapters();
        std::cout << (allDone ? "\nEverything happened as told." : "\nA step did not happen.") << std::endl;
        QCoreApplication::exit(allDone ? EXIT_SUCCESS : EXIT_FAILURE);
    });
    const int result = QCoreApplication::exec();
    if (result == EXIT_SUCCESS)
        removeLog(logPath);
    return result;
}
