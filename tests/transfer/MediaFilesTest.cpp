/*
 * Checks where media files are placed and what is written there, using real folders below a
 * temporary one and small generated pictures. An ID becomes part of a file name, so one that could
 * lead elsewhere must get an empty path and leave no file. Further tests store voices, received
 * thumbnails and picked pictures, and check the size and quality chosen for thumbnails.
 */
#include "harness/LogCapture.h"
#include "harness/Printers.h"
#include "platform/base/IxoBaseUtils.h"
#include "platform/core/CoreEngine.h"
#include "transfer/ChatImageFiles.h"
#include "transfer/MediaPaths.h"
#include "transfer/Thumbnails.h"

#include <QBuffer>
#include <QDirIterator>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using namespace IxoChatEngine;
using Testing::LogCapture;

namespace {

QImage plainPicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    // Keeps a missing file apart from an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

class MediaFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        IxoBaseUtils::setServer2path(root);
        CoreEngine::instance()->signIn(42, "Ann");
    }

    static void write(const QString &path, const QByteArray &bytes = "x")
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QUrl saved(const QImage &image, const QString &name = "picture.png") const
    {
        EXPECT_TRUE(image.save(folder.filePath(name)));
        return QUrl::fromLocalFile(folder.filePath(name));
    }

    QTemporaryDir folder;
    /// A placeholder in a path must not be filled.
    const QString root = folder.filePath("data%2");
    LogCapture log;
};

TEST_F(MediaFiles, Layout)
{
    EXPECT_EQ(getChatAudioPath("v%1"), root + "/audiofile/42/v%1");
    EXPECT_EQ(getChatImageInClassPath(7, "a", ChatImageQuality::Low, "gif"),
              root + "/chat_class_imagefile/42/7/low_quality/a.gif");
    EXPECT_EQ(getChatImageInClassDir(7, ChatImageQuality(5)),
              root + "/chat_class_imagefile/42/7/high_quality");
    EXPECT_EQ(getQuestionImagePath(7, "a", ""), root + "/questionimagefile/42/7/a.jpg");
    // The functions above only compute paths. The getters of chatImages and inClassImages below
    // also create the folder, so this check has to come first. An existing empty folder lists .
    // and .., while a missing one would list nothing.
    EXPECT_FALSE(QFile::exists(root));

    EXPECT_EQ(chatImages.getChatImageFile(""), root + "/chatimage/42/.dat");
    EXPECT_EQ(QDir(root + "/chatimage/42").entryList(), QStringList({".", ".."}));
    EXPECT_EQ(inClassImages.getChatImageThumbnail("a"), root + "/chatimage_inclass/42/tiny/a_t.dat");
    EXPECT_TRUE(QFile::exists(root + "/chatimage_inclass/42/tiny"));
}

TEST_F(MediaFiles, AnImageIsFoundByItsIdButNeverByAWildcard)
{
    const QString dir = getQuestionImageDir(7) + '/';
    for (const char *name : {"img.png", "img.JPG", "one.png", "note.txt", "a[1].png"})
        write(dir + name);

    // A JPEG wins over a PNG whatever the case of its extension, and note.txt is no image, so note
    // gets the default .jpg name. Brackets, * and ? are plain characters here: on? must not find
    // one.png.
    const std::pair<QString, QString> cases[] = {{"img", "img.JPG"},   {"one", "one.png"},
                                                 {"note", "note.jpg"}, {"a[1]", "a[1].png"},
                                                 {"*", "*.jpg"},       {"on?", "on?.jpg"}};
    for (const auto &[id, name] : cases)
        EXPECT_EQ(getQuestionImagePath(7, id, ""), dir + name);
}

TEST_F(MediaFiles, HostileIdsHaveNoPathAndTouchNothing)
{
    const QString victim = root + "/victim.dat";
    write(victim, "precious");
    const QUrl picture = saved(plainPicture({8, 8}));

    // Placed after root/chatimage/42/ and followed by .dat, the first ID would name victim.dat.
    // The second climbs one level more, out of the tiny folder, and its null character would cut
    // off the _t.dat that follows.
    const QStringList ids{"../../victim",
                          "../../../victim.dat" + QString(QChar(0)),
                          "a" + QString(QChar(0)),
                          "..\\x",
                          "c:x",
                          "/x",
                          ".",
                          ".."};
    for (const QString &id : ids) {
        SCOPED_TRACE(qPrintable(id));
        // Joined, the five results are empty only if each of them is.
        EXPECT_EQ(chatImages.getChatImageFile(id) + chatImages.getChatImageThumbnail(id)
                      + getChatAudioPath(id) + getChatImageInClassPath(7, id, ChatImageQuality::Low, "")
                      + getQuestionImagePath(7, "a", id),
                  "");
        QImage cover = plainPicture({8, 8});
        chatImages.saveVideoMsgCoverImage(id, cover);
        EXPECT_FALSE(chatImages.generateChatImage(id, picture));
        EXPECT_EQ(chatImages.saveThumbnail(id, "evil"), id);
        EXPECT_EQ(saveChatVoice(id, "evil"), id);
        chatImages.removeImageFiles(id);
    }

    EXPECT_EQ(log.count("save thumbnail failed:"), ids.size());
    EXPECT_EQ(contentsOf(victim), "precious");
    // Hidden files are included, so a leftover temporary file would be found too.
    for (QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();)
        EXPECT_EQ(it.next(), victim);
}

TEST_F(MediaFiles, ReceivedBytesAreStoredUnderTheirId)
{
    saveChatVoice("v", "sound");
    EXPECT_EQ(contentsOf(getChatAudioPath("v")), "sound");

    chatImages.saveThumbnail("a", "first");
    chatImages.saveThumbnail("a", "next");
    chatImages.saveThumbnail("a", {});
    EXPECT_EQ(contentsOf(chatImages.getChatImageThumbnail("a")), "next");
}

TEST_F(MediaFiles, APickedPictureIsCopiedOnceAndGetsAThumbnail)
{
    const QUrl url = saved(plainPicture({1000, 800}));
    ASSERT_TRUE(chatImages.generateChatImage("a", url));
    EXPECT_EQ(contentsOf(chatImages.getChatImageFile("a")), contentsOf(url.toLocalFile()));
    // The shorter side becomes 300, so both are multiplied by 300 / 800 = 0.375, which makes 375
    // of 1000. The format is named because the file ends in .dat.
    EXPECT_EQ(QImage(chatImages.getChatImageThumbnail("a"), "jpg").size(), QSize(375, 300));
    EXPECT_FALSE(chatImages.generateChatImage("a", url));

    chatImages.removeImageFiles("a");
    EXPECT_FALSE(QFile::exists(chatImages.getChatImageThumbnail("a")));
    ASSERT_TRUE(chatImages.generateChatImage("a", url, true));
    EXPECT_FALSE(QFile::exists(chatImages.getChatImageFile("a")));

    write(url.toLocalFile(), "no picture");
    EXPECT_FALSE(chatImages.generateChatImage("b", url));
    EXPECT_TRUE(log.contains("invaild image, url:"));
}

TEST_F(MediaFiles, TransparentPartsTurnWhite)
{
    QImage picture(64, 64, QImage::Format_Indexed8);
    // Index 0 is transparent black, which would turn black if the alpha channel were simply
    // dropped; index 1 is opaque black. The upper half gets index 0.
    picture.setColorTable({qRgba(0, 0, 0, 0), qRgb(0, 0, 0)});
    picture.fill(1);
    for (int y = 0; y < 32; ++y)
        std::fill_n(picture.scanLine(y), 64, 0);

    // Qt gives an image read from a file named @2x a device pixel ratio of 2. Drawn without regard
    // to that, it would cover only a quarter of the 64 by 64 area and leave the pixel at (56, 56)
    // white.
    ASSERT_TRUE(inClassImages.generateChatImage("a", saved(picture, "picture@2x.png")));
    const QImage thumbnail(inClassImages.getChatImageThumbnail("a"));
    EXPECT_GT(qGray(thumbnail.pixel(8, 8)), 240);
    EXPECT_LT(qGray(thumbnail.pixel(56, 56)), 15);
}

TEST(Thumbnails, SizeAndQuality)
{
    constexpr qint64 kb = 1024;
    // Pictures are reduced only if both sides exceed 300. Those kept at full size get quality 50
    // from 31 KB on if neither side exceeds 300, and from 91 KB on if one does; -1 is Qt's default
    // quality. For 1000 by 400 the factor is 300 / 400, which gives 750 by 300.
    const struct
    {
        QSize picture;
        qint64 fileSize;
        QSize thumbnail;
        int quality;
    } cases[] = {
        {{300, 300}, 31 * kb - 1, {300, 300}, -1}, {{300, 300}, 31 * kb, {300, 300}, 50},
        {{301, 200}, 91 * kb - 1, {301, 200}, -1}, {{200, 900}, 91 * kb, {200, 900}, 50},
        {{301, 301}, 999 * kb, {300, 300}, -1},    {{1000, 400}, kb, {750, 300}, -1},
        {{800, 1000}, kb, {300, 375}, -1},
    };
    for (const auto &expected : cases) {
        SCOPED_TRACE(&expected - cases);
        const Thumbnail thumbnail = makeThumbnail(plainPicture(expected.picture), expected.fileSize);
        EXPECT_EQ(thumbnail.image.size(), expected.thumbnail);
        EXPECT_EQ(thumbnail.quality, expected.quality);
    }

    // Noise hardly compresses, so the reduced picture gets quality 50 although the file size
    // passed is 1 KB: once a picture is reduced, that size no longer decides.
    QImage noise(1500, 301, QImage::Format_RGB32);
    QRandomGenerator(1).fillRange(reinterpret_cast<quint32 *>(noise.bits()), noise.width() * noise.height());
    EXPECT_EQ(makeThumbnail(noise, kb).quality, 50);
}

TEST(Thumbnails, VideoCoversAreStretched)
{
    const auto coverSize = [](QSize size) {
        QBuffer buffer;
        plainPicture(size).save(&buffer, "png");
        return makeVideoCover(buffer.data()).size();
    };
    EXPECT_EQ(coverSize({192, 108}), QSize(272, 153));
    // A square picture counts as upright and is stretched to that shape.
    EXPECT_EQ(coverSize({50, 50}), QSize(153, 272));
    EXPECT_TRUE(makeVideoCover("no picture").isNull());
}

TEST(Thumbnails, AddressInAShareReply)
{
    // An empty thumbnail entry still counts as present and gives no address; midsize is used only
    // when thumbnail is missing.
    const std::pair<QString, QString> cases[] = {
        {R"({"output":{"IMAGE":{"thumbnail":"t","midsize":"m"}}})", "base/t"},
        {R"({"output":{"IMAGE":{"midsize":"m"}}})", "base/m"},
        {R"({"output":{"IMAGE":{"thumbnail":"","midsize":"m"}}})", ""},
        {R"({"output":[]})", ""},
        {"no JSON", ""},
    };
    for (const auto &[file, address] : cases)
        EXPECT_EQ(decodeThumbnail({{"path", "base/"}, {"file", file}}), address);
}

} // namespace
