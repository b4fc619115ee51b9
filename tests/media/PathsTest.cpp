/*
 * Compares the paths, query items and share extras that the engine builds with values spelt out
 * here. The paths hang off one folder for each kind of file and user, and the checks of which
 * folders exist depend on the order of the getter calls. The queries are compared item by item,
 * and the extras by the state bits that survive sharing.
 */
#include "harness/EngineTest.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/common/JsonText.h"

#include <QDir>
#include <QJsonObject>

using namespace IxoEngine;
using namespace Testing;

namespace {

using MediaPaths = EngineTest;

QString userFolder(const char *kind)
{
    // One arg call fills in all three parts, so a percent sign and digit inside the server path
    // would not be taken for a place marker.
    return QStringLiteral("%1/%2/%3")
        .arg(IxoBaseUtils::getServer2path(), kind, QString::number(Sandbox::Sandbox::ownUid));
}

} // namespace

TEST_F(MediaPaths, GettersNameTheLayoutAndCreateOnlyTheImageFolders)
{
    const QString images = userFolder("chatimage");
    EXPECT_EQ(engine->getChatImageFile("abc"), images + "/abc.dat");
    EXPECT_TRUE(QDir(images).exists());
    // This has to come before getChatImageThumbnail, since that call creates the tiny folder.
    EXPECT_FALSE(QDir(images + "/tiny").exists());
    EXPECT_EQ(engine->getChatImageThumbnail("abc"), images + "/tiny/abc_t.dat");
    EXPECT_TRUE(QDir(images + "/tiny").exists());

    EXPECT_EQ(engine->getChatAudioPath("voice7"), userFolder("audiofile") + "/voice7");
    EXPECT_FALSE(QDir(userFolder("audiofile")).exists());

    const ContactsID classId(31, 0, ContactsType(1));
    const QString low = userFolder("chat_class_imagefile") + "/31/low_quality";
    EXPECT_EQ(engine->getChatImageInClassDir(classId, ChatImageQuality(0)), low);
    EXPECT_EQ(engine->getChatImageInClassDir(classId, ChatImageQuality(1)),
              userFolder("chat_class_imagefile") + "/31/high_quality");
    // With quality and suffix left out, the path falls back to low_quality and jpg.
    EXPECT_EQ(engine->getChatImageInClassPath(classId, "img"), low + "/img.jpg");
    EXPECT_EQ(engine->getChatImageInClassPath(classId, "img", ChatImageQuality(0), "gif"), low + "/img.gif");
    EXPECT_EQ(engine->getQuestionImagePath(classId, "q"), userFolder("questionimagefile") + "/31/q.jpg");
}

TEST_F(MediaPaths, SignedQueriesAndSharedExtras)
{
    const QUrlQuery share = engine->makeFileShareQuery(7, false, 99);
    EXPECT_EQ(share.queryItemValue("fileId"), "7");
    EXPECT_FALSE(share.hasQueryItem("courseId"));
    EXPECT_EQ(engine->makeFileShareUrl(), sandbox.web().baseUrl() + "/clouddisk/api/shareFile");
    EXPECT_EQ(engine->makeExamShareQuery(5, 1).queryItemValue("resourceId"), "5");

    QUrlQuery save;
    // The method is called by name, so the argument types must match its declaration or
    // invokeMethod returns false. The direct connection runs it here, which is why save is filled
    // in on return.
    ASSERT_TRUE(QMetaObject::invokeMethod(engine, "makeExamSaveQuery", Qt::DirectConnection,
                                          Q_RETURN_ARG(QUrlQuery, save), Q_ARG(qulonglong, 3),
                                          Q_ARG(qulonglong, 4), Q_ARG(int, -1)));
    EXPECT_EQ(save.queryItemValue("folderId"), "-1");
    EXPECT_EQ(save.queryItemValue("share_uid"), "4");

    // Builds a message with the given state and returns the state its shared extra carries,
    // checking on the way that the source is unchanged and localPath is kept.
    const auto extraOf = [&](int state) {
        auto msg = std::make_shared<ChatMsg>();
        msg->setExtra(QStringLiteral(R"({"transferState":%1,"localPath":"/a/b"})").arg(state));
        const QString extra = engine->makeShareExtra(msg);
        EXPECT_EQ(msg->decodeFromExtra("transferState").toInt(), state) << "the source stays as it was";
        EXPECT_EQ(JsonText::value(extra, "localPath").toString(), "/a/b");
        return JsonText::value(extra, "transferState").toInt();
    };
    EXPECT_EQ(extraOf(0), 0x4000);
    EXPECT_EQ(extraOf(0x1 | 0x2), 0x4000);
    EXPECT_EQ(extraOf(0x4000 | 0x40000), 0x4000 | 0x40000);
    // Bits 0x1 and 0x2 are dropped, 0x4000 is added and the others stay, so 0x183 becomes 0x4180.
    EXPECT_EQ(extraOf(0x1 | 0x2 | 0x80 | 0x100), 0x4000 | 0x80 | 0x100);
}
