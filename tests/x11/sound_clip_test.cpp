// The embedded clips as the sound player reads them, and the WAVE files it must refuse or cut.
#include "platform/nix/sound_player.h"

#include <QResource>
#include <QTest>

#include <cstring>
#include <string>

using velmora::parseWave;
using velmora::SoundPlayer;

namespace {

// The bytes are shifted out lowest first, as RIFF files store them, so the result doesn't depend
// on the host's byte order: 400 (0x190) becomes 90 01 00 00.
std::string le32(std::uint32_t v) {
    return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
// The braces pick the initializer-list constructor, which gives a string of exactly these two
// bytes, not a count and a fill character.
std::string le16(std::uint16_t v) {
    return {char(v), char(v >> 8)};
}
// `claimed` lets a test write a length that disagrees with the body; the default ~0u means the
// true length, so that one value can't be claimed. The pad byte after an odd body isn't counted:
// "abc" writes length 3 but takes 8 + 3 + 1 = 12 bytes.
std::string chunk(const char* id, const std::string& body, std::uint32_t claimed = ~0u) {
    std::string out = std::string(id, 4) + le32(claimed == ~0u ? body.size() : claimed) + body;
    if (body.size() % 2 == 1) {
        out += '\0';
    }
    return out;
}
// The body is 16 bytes, so the whole chunk takes 24. Byte rate and frame size are derived from the
// other fields: 22050 Hz, mono, 16 bits give 44100 and 2.
std::string format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                   std::uint16_t bits) {
    return chunk("fmt ", le16(tag) + le16(channels) + le32(rate) +
                             le32(rate * channels * bits / 8) + le16(channels * bits / 8) +
                             le16(bits));
}
// The RIFF length covers the "WAVE" tag and the chunks but not its own 8-byte header, hence the 4.
std::string riff(const std::string& chunks) {
    return "RIFF" + le32(4 + chunks.size()) + "WAVE" + chunks;
}

const std::string kPcm16 = format(1, 1, 22050, 16);
const std::string kSamples(400, '\x11');

} // namespace

// Qt Test runs each test slot once per row of the `_data` slot with the same name. Column names
// and types there must match the QFETCH calls.
class SoundClipTest : public QObject {
    Q_OBJECT
private slots:
    void waveFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("bytes"); // -1: refused
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("channels");
        // The defaults describe kPcm16. Refused rows leave them alone, since waveFiles() returns
        // before fetching those columns.
        auto row = [](const char* name, const std::string& file, int bytes, int offset = 0,
                      int bits = 16, int channels = 1) {
            QTest::newRow(name) << QByteArray(file.data(), qsizetype(file.size())) << bytes
                                << offset << bits << channels;
        };
        // The samples start at 44: 12 bytes of RIFF header, 24 of format chunk, 8 of data chunk
        // header.
        row("16-bit mono", riff(kPcm16 + chunk("data", kSamples)), 400, 44);
        row("8-bit stereo", riff(format(1, 2, 11025, 8) + chunk("data", kSamples)), 400, 44, 8, 2);
        // An odd-length chunk is padded; the data chunk starts after the pad byte.
        row("odd LIST chunk first", riff(kPcm16 + chunk("LIST", "abc") + chunk("data", kSamples)),
            400, 56);
        row("data claims more than the file", riff(kPcm16 + chunk("data", kSamples, 100000)), 400,
            44);
        // A 16-bit mono frame is 2 bytes, so the odd 401st byte is dropped.
        row("half a frame at the end", riff(kPcm16 + chunk("data", std::string(401, 'x'))), 400,
            44);
        row("data before fmt", riff(chunk("data", kSamples) + kPcm16), -1);
        row("ADPCM", riff(format(2, 1, 22050, 4) + chunk("data", kSamples)), -1);
        row("24-bit", riff(format(1, 1, 22050, 24) + chunk("data", kSamples)), -1);
        row("no channels", riff(format(1, 0, 22050, 16) + chunk("data", kSamples)), -1);
        row("absurd rate", riff(format(1, 1, 7, 16) + chunk("data", kSamples)), -1);
        row("empty data", riff(kPcm16 + chunk("data", "")), -1);
        row("no data chunk", riff(kPcm16), -1);
        row("fmt cut short", riff(chunk("fmt ", le16(1) + le16(1)) + chunk("data", kSamples)), -1);
        // The LIST body starts at 44, and 44 + 0xFFFFFFF0 wraps to 28 in 32 bits, back inside the
        // format chunk.
        row("chunk longer than the file",
            riff(kPcm16 + chunk("LIST", "abcd", 0xFFFFFFF0u) + chunk("data", kSamples)), -1);
        row("not RIFF", "RIFX" + riff(kPcm16 + chunk("data", kSamples)).substr(4), -1);
        row("not WAVE", riff(kPcm16).replace(8, 4, "AVI "), -1);
        row("header cut short", "RIFF\x10\0\0\0WAV", -1);
        row("nothing", "", -1);
    }
    void waveFiles() {
        QFETCH(QByteArray, file);
        QFETCH(int, bytes);
        // The clip's samples are checked as an offset from this pointer, so `file` must stay alive
        // and unmodified until the end.
        const auto* data = reinterpret_cast<const std::uint8_t*>(file.constData());
        const auto clip = parseWave(data, std::size_t(file.size()));
        if (bytes < 0) {
            QVERIFY(!clip);
            return;
        }
        QVERIFY(clip);
        QFETCH(int, offset);
        QFETCH(int, bits);
        QFETCH(int, channels);
        QCOMPARE(int(clip->bytes), bytes);
        QCOMPARE(int(clip->samples - data), offset); // in place, no copy
        QCOMPARE(int(clip->bitsPerSample), bits);
        QCOMPARE(int(clip->channels), channels);
    }

    // What the program plays: both clips are embedded uncompressed, so that they play from
    // the executable's own bytes, and last about two seconds.
    void embeddedClips_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("seconds");
        QTest::newRow("ID_start") << QStringLiteral("ID_start") << 2.1;
        QTest::newRow("id_START") << QStringLiteral("id_START") << 2.1;
        QTest::newRow("ID_Finish") << QStringLiteral("ID_Finish") << 2.0;
        // A name that merely begins with a known one must find no clip; 0.0 seconds marks such
        // rows.
        QTest::newRow("ID_FINISHED") << QStringLiteral("ID_FINISHED") << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
    }
    void embeddedClips() {
        QFETCH(QString, name);
        QFETCH(double, seconds);
        const std::string utf8 = name.toStdString();
        const std::string_view path = SoundPlayer::clipFor(utf8);
        if (seconds == 0.0) {
            QVERIFY(path.empty());
            return;
        }
        const QResource resource(QString::fromLatin1(path.data(), qsizetype(path.size())));
        QVERIFY(resource.isValid());
        // For a compressed resource, data() would return the compressed bytes, which parseWave
        // can't read as a WAVE file.
        QCOMPARE(resource.compressionAlgorithm(), QResource::NoCompression);
        const auto clip = parseWave(resource.data(), std::size_t(resource.size()));
        QVERIFY(clip);
        QCOMPARE(clip->rate, 22050u);
        // Bytes divided by bytes per second; the tolerance of 0.06 s is narrower than the 0.1 s
        // between the two expected lengths.
        const double played =
            double(clip->bytes) / (clip->rate * clip->channels * (clip->bitsPerSample / 8));
        QVERIFY2(std::abs(played - seconds) < 0.06, qPrintable(QString::number(played)));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(SoundClipTest)
#include "sound_clip_test.moc"
