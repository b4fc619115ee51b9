/*
 * Base fixture that gives a test its own sandbox with a data folder, a web service and a server,
 * and helpers to sign in, deliver informs from the peer, and read or write files by their name
 * relative to that folder.
 */
#pragma once

#include "harness/LogCapture.h"
#include "harness/Printers.h"
#include "harness/SignalLog.h"
#include "platform/base/IxoSettings.h"
#include "platform/base/IxoTime.h"
#include "platform/core/CoreEngine.h"
#include "platform/serverproxy/Connection.h"
#include "platform/serverproxy/SystemMessage.h"
#include "sandbox/Sandbox.h"

#include <QFile>

#include <gtest/gtest.h>

namespace Testing {

class TeachingTest : public testing::Test
{
protected:
    static constexpr quint64 ownUid = Sandbox::Sandbox::ownUid;
    static constexpr quint64 peerUid = Sandbox::Sandbox::peerUid;

    // The clock offset is global and would otherwise reach the next test in the process.
    void TearDown() override { IxoTime::setOffset({}); }

    static void signIn(quint64 uid) { IxoEngine::CoreEngine::instance()->signIn(uid, "Somebody"); }

    /// Returns once the inform is queued for its listeners.
    static void inform(SystemMessage::MessageType type, const QByteArray &appendix)
    {
        SystemMessage::Inform message;
        message.type = type;
        message.appendix = appendix;
        message.sourceUid = peerUid;
        ServerProxy::Connection::instance().deliver(message);
        ServerProxy::Connection::instance().flush();
    }

    QString pathOf(const QString &name) const { return sandbox.folder() + '/' + name; }

    QByteArray bytesOf(const QString &name) const
    {
        QFile file(pathOf(name));
        // A missing file reads as empty, so a comparison with expected bytes fails without
        // stopping the test.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Makes no folders: a name such as sw/x needs sw to exist.
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(pathOf(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    Sandbox::Sandbox sandbox;
};

} // namespace Testing
