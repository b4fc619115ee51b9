/*
 * Sends an image and a large file to a group, then downloads the file again and compares it byte
 * for byte. Transfers run while the event loop is served, and the signals record the delivered
 * messages and the latest progress value. The later steps take the file ids from these records:
 * the first delivered message is the image, the second the notes.
 */
#include "Demo.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QUrl>

using namespace IxoEngine;

namespace {

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void tellOfMedia(Sandbox::Sandbox &sandbox)
{
    ChatEngine *engine = ChatEngine::instance();
    const ClusterID algebra = Sandbox::Sandbox::addGroup(500, "Algebra");
    engine->chatWith(algebra, {});

    std::vector<ChatMsgPtr> delivered;
    qlonglong progressed = 0;
    // Declared after the variables that the handlers write to, so it is destroyed first and no
    // handler can run on a variable that is gone.
    const QObject window;
    QObject::connect(engine, &ChatEngine::msgSendSuccess, &window,
                     [&](const ChatMsgPtr &msg) { delivered.push_back(msg); });
    QObject::connect(engine, &ChatEngine::updateTransferProcess, &window,
                     [&](const ChatMsgPtr &, const QString &, const QString &, qlonglong done, qlonglong) {
                         progressed = done;
                     });

    const QString desk = sandbox.folder() + "/desk";
    QDir().mkpath(desk);
    QImage blackboard(1200, 900, QImage::Format_RGB32);
    blackboard.fill(Qt::darkGreen);
    blackboard.save(desk + "/blackboard.png");

    Demo::say("You send a photo of the blackboard to the Algebra class.");
    Demo::check(engine->sendImage(algebra, QUrl::fromLocalFile(desk + "/blackboard.png")) == 1,
                "Its upload started at once.");
    Demo::await([&] { return delivered.size() == 1; }, "It was uploaded, shared and delivered.");
    const QString imageId = delivered.at(0)->decodeFromContent("fileId").toString();
    // The photo of 1200 by 900 is scaled to a third in both directions, which keeps its shape.
    Demo::check(QImage(engine->getChatImageThumbnail(imageId), "jpg").size() == QSize(400, 300),
                "The class sees it first as a thumbnail of 400 by 300 pixels.");

    // A letter at every 997th byte breaks up the run of x: byte 0 becomes 'a', byte 997 becomes
    // 'j' because 997 % 26 is 9. Blocks joined in the wrong order would then hardly compare equal.
    QByteArray notes(8 * 1024 * 1024, 'x');
    for (int i = 0; i < notes.size(); i += 997)
        notes[i] = char('a' + i % 26);
    QFile file(desk + "/notes.pdf");
    file.open(QIODevice::WriteOnly);
    file.write(notes);
    // Closing writes out what is still buffered, so the engine finds the whole file on disk.
    file.close();

    Demo::say("You send your notes, 8 MiB of them.");
    Demo::check(engine->sendLocalFile(algebra, 0, file.fileName()) == 1, "Their upload started.");
    Demo::await([&] { return delivered.size() == 2; }, "They were delivered.");
    Demo::check(progressed == notes.size(), "The progress reports counted every byte of the way up.");
    // The upload ended on the same number, so without the reset the last wait would hold before
    // the download had reported anything.
    progressed = 0;

    Demo::say("On another computer you download the notes again.");
    ChatMsgPtr sent = delivered.at(1);
    const QString copy = sandbox.folder() + "/downloads/notes.pdf";
    Demo::check(engine->fileDownload(sent, VelistoFileType::File, copy) == 0, "The download started.");
    Demo::await([&] { return contentsOf(copy) == notes; }, "The copy has the same bytes as the notes.");
    Demo::await([&] { return progressed == notes.size(); },
                "Its progress counted every byte of the way down.");
}

const Demo::Chapter mediaChapter(30, "Images and files", tellOfMedia);

} // namespace
