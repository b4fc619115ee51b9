// Signs a user in, starts the chat engine, reads the stored sessions and shuts the engine down.
#include <IxoChatEngine/ChatEngine.h>
#include <platform/base/IxoBaseUtils.h>
#include <platform/core/CoreEngine.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <iostream>

int main(int argc, char **argv)
{
    const QCoreApplication app(argc, argv);

    // The host names the folder for the databases and media, and who is signed in.
    const QTemporaryDir data;
    IxoBaseUtils::setServer2path(data.path());
    IxoEngine::CoreEngine::instance()->signIn(1001, QStringLiteral("Ada"));

    IxoEngine::ChatEngine *engine = IxoEngine::ChatEngine::instance();
    bool loaded = false;
    QObject::connect(engine, &IxoEngine::ChatEngine::initComplete, [&loaded] { loaded = true; });
    engine->init();

    IxoEngine::Sessions sessions;
    engine->getSessions(sessions);
    std::cout << "The engine " << (loaded ? "started" : "did not start") << " with " << sessions.size()
              << " stored sessions." << std::endl;

    IxoEngine::ChatEngine::release();
    return loaded ? EXIT_SUCCESS : EXIT_FAILURE;
}
