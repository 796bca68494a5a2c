/*
 * Turns a project's closed subtitle tracks into encoded text streams of one output. open() makes
 * an encoder and a muxer stream for a track and settles how cue places are carried; write() then
 * turns cues into timed samples, wraps the text as ASS dialogue, encodes it and hands the packets
 * to the muxer. The container header has to be written between the two calls. What open() leaves
 * behind (the frame rate, the placing mode, the markup flag and pointers to the project's tracks)
 * drives write(), so the project must stay alive and unchanged until write() returns.
 */
#include "editor/export/subtitlestreams.h"

#include "common/openfailure.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavutil/mem.h>
}

namespace editor {

namespace {

// The text encoders read their style from an ASS header; one plain style.
const char kAssHeader[] = "[Script Info]\r\n"
                          "ScriptType: v4.00+\r\n"
                          "PlayResX: 384\r\n"
                          "PlayResY: 288\r\n"
                          "ScaledBorderAndShadow: yes\r\n"
                          "\r\n"
                          "[V4+ Styles]\r\n"
                          "Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, "
                          "BackColour, Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, "
                          "BorderStyle, Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\r\n"
                          "Style: Default,Arial,16,&Hffffff,&Hffffff,&H0,&H0,0,0,0,0,100,100,0,0,1,1,0,2,"
                          "10,10,10,1\r\n"
                          "\r\n"
                          "[Events]\r\n"
                          "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\r\n";

// A cue's place as ASS numbers it (the numpad): what SubRip's override takes.
int assAlignment(CuePlace place)
{
    switch (place) {
    case CuePlace::Top:
        return 8;
    case CuePlace::Middle:
        return 5;
    case CuePlace::Bottom:
        break;
    }
    return 2;
}

// Position 1 is the top and 2 the middle. Any other number, negative ones included, falls to the
// bottom, so an unknown value still gives a usable place.
CuePlace placeOf(int32_t position)
{
    return position == 1 ? CuePlace::Top : position == 2 ? CuePlace::Middle : CuePlace::Bottom;
}

constexpr AVRational kMillis{1, 1000};

// Turns a frame number into milliseconds, rounded to the nearest: frame 50 at 25 fps gives 2000,
// frame 1 at 30 fps gives 33. Frames before the start count as frame 0. The rate must not be zero,
// which open() ensures for m_fps.
int64_t millis(int64_t frame, double fps)
{
    return int64_t(std::llround(double(std::max<int64_t>(0, frame)) * 1000.0 / fps));
}

// mov_text's sample description (the stream's extradata) holds the text's
// place once for the track: byte 5 is its vertical justification (0 top,
// 1 centre, -1 bottom). FFmpeg's encoder always writes the bottom.
bool placeTrack(AVCodecParameters *par, CuePlace place)
{
    // Byte 5 must exist before it is written, hence at least six bytes. On false, open() gives up
    // on the stream.
    if (!par->extradata || par->extradata_size < 6)
        return false;
    // The field is a signed byte, so 0xff is the -1 that stands for the bottom.
    par->extradata[5] = place == CuePlace::Top ? 0x00 : place == CuePlace::Middle ? 0x01 : 0xff;
    return true;
}

// One sample of a text stream: what shows from start to end (milliseconds).
struct ShownText
{
    // The end is exclusive: in shownTexts() one piece ends on the very millisecond at which the
    // next may start.
    int64_t start = 0;
    int64_t end = 0;
    QString text;
    CuePlace place = CuePlace::Bottom;
};

QList<SubtitleCue> cuesInTimeOrder(const SubtitleTrack &track)
{
    QList<SubtitleCue> cues = track.cues;
    // Sorts a copy, so the track keeps its own order. The sort is stable: cues that start on the
    // same frame stay in track order, which decides the order of their lines in shownTexts().
    std::stable_sort(cues.begin(), cues.end(),
                     [](const SubtitleCue &a, const SubtitleCue &b) { return a.start < b.start; });
    return cues;
}

// One sample a cue, for the formats whose cues may overlap.
QList<ShownText> cueTexts(const SubtitleTrack &track, double fps)
{
    // An end at or before its start is passed on as it is here; write() lengthens such a cue to
    // one millisecond.
    QList<ShownText> out;
    for (const SubtitleCue &cue : cuesInTimeOrder(track))
        out.append({millis(cue.start, fps), millis(cue.end, fps), cue.text, cuePlace(track, cue)});
    return out;
}

// mov_text shows one sample at a time, each until the next: overlapping cues
// are cut at every start and end, each piece holding the lines shown then.
QList<ShownText> shownTexts(const SubtitleTrack &track, double fps)
{
    // Cues at 0-2000 and 1000-3000 ms give the edges 0, 1000, 2000, 3000 and so three pieces: the
    // first text alone, both texts on two lines, then the second text alone.
    const QList<SubtitleCue> cues = cuesInTimeOrder(track);
    std::vector<int64_t> edges;
    for (const SubtitleCue &cue : cues) {
        edges.push_back(millis(cue.start, fps));
        // A cue whose end does not lie after its start still gets one millisecond; otherwise it
        // would span no piece and its text would be lost.
        edges.push_back(std::max(millis(cue.end, fps), millis(cue.start, fps) + 1));
    }
    std::sort(edges.begin(), edges.end());
    // Edges shared by several cues are kept once, or there would be pieces of no length between
    // them.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    QList<ShownText> out;
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number when there are
    // no edges.
    for (size_t i = 0; i + 1 < edges.size(); ++i) {
        ShownText piece{edges[i], edges[i + 1], QString(), CuePlace::Bottom};
        QStringList lines;
        for (const SubtitleCue &cue : cues) {
            // These two values must be worked out exactly as in the loop that gathered the edges.
            // If one formula changes alone, a cue's ends no longer fall on edges and the test
            // below drops part of its text.
            const int64_t start = millis(cue.start, fps);
            const int64_t end = std::max(millis(cue.end, fps), start + 1);
            // No cue starts or ends inside a piece, so a cue covers the piece wholly or not at
            // all, and this test is enough.
            if (start <= piece.start && end >= piece.end) {
                // Cues are in time order, so where several share a piece, the one that started
                // first gives the place.
                if (lines.isEmpty())
                    piece.place = cuePlace(track, cue);
                lines.append(cue.text);
            }
        }
        // A gap between cues yields no sample; the next sample simply starts later.
        if (lines.isEmpty())
            continue;
        piece.text = lines.join(QLatin1Char('\n'));
        out.append(piece);
    }
    return out;
}

} // namespace

// The pointers lead into project.subtitles itself. Adding or removing tracks there while the list
// is in use can leave them dangling.
QList<const SubtitleTrack *> closedSubtitleTracks(const Project &project)
{
    QList<const SubtitleTrack *> out;
    for (const SubtitleTrack &t : project.subtitles)
        if (!t.burnIn && !t.cues.isEmpty())
            out.append(&t);
    return out;
}

CuePlace cuePlace(const SubtitleTrack &track, const SubtitleCue &cue)
{
    // A negative position means the cue has no place of its own. 0 is a choice of its own and
    // means the bottom, even when the track's style says top.
    return placeOf(cue.position >= 0 ? cue.position : track.style.position);
}

CuePlace trackPlace(const SubtitleTrack &track)
{
    // Indexed by the numeric value of CuePlace (0 to 2), so a further enumerator needs a larger
    // array.
    int counts[3] = {0, 0, 0};
    for (const SubtitleCue &cue : track.cues)
        ++counts[int(cuePlace(track, cue))];
    const CuePlace own = placeOf(track.style.position);
    CuePlace best = own;
    // Only a strictly higher count replaces the best so far. With 2 cues at the bottom and 2 at
    // the top, a track styled for the top stays at the top. If the track's own place has no cues
    // and the others tie, the earlier in this list wins.
    for (const CuePlace p : {CuePlace::Bottom, CuePlace::Top, CuePlace::Middle})
        if (counts[int(p)] > counts[int(best)])
            best = p;
    return best;
}

QByteArray webVttCueSettings(CuePlace place)
{
    switch (place) {
    case CuePlace::Top:
        return QByteArrayLiteral("line:10%");
    case CuePlace::Middle:
        return QByteArrayLiteral("line:50%");
    case CuePlace::Bottom:
        break;
    }
    return {};
}

QByteArray subRipPlaceTag(CuePlace place)
{
    // The bottom needs no tag because the Default style in kAssHeader already has alignment 2, the
    // same value assAlignment() gives for the bottom.
    if (place == CuePlace::Bottom)
        return {};
    return QByteArrayLiteral("{\\an") + QByteArray::number(assAlignment(place)) + '}';
}

QString subtitleStreamLanguage(const QString &language, const QString &muxer)
{
    // libavformat's QuickTime muxer writes a language as its Macintosh code,
    // which it finds by these bibliographic names; the rest it finds by the
    // terminology name, as MP4 stores it.
    static const QStringList kQuickTimeBibliographic = {QStringLiteral("alb"), QStringLiteral("arm"),
                                                        QStringLiteral("baq"), QStringLiteral("bur"),
                                                        QStringLiteral("chi"), QStringLiteral("dut"),
                                                        QStringLiteral("geo"), QStringLiteral("ger"),
                                                        QStringLiteral("gre"), QStringLiteral("ice"),
                                                        QStringLiteral("mac"), QStringLiteral("may"),
                                                        QStringLiteral("tib"), QStringLiteral("wel")};
    // Keeps only the language part: "pt-BR" and "pt_BR" both become "pt".
    const QString code = language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    if (code.isEmpty())
        return QStringLiteral("und");
    const QLocale::Language known = QLocale::codeToLanguage(code);
    if (known != QLocale::AnyLanguage) {
        // The two forms differ for a few languages only: German is "ger" in the bibliographic form
        // and "deu" in the terminology form.
        const QString bibliographic = QLocale::languageToCode(known, QLocale::ISO639Part2B);
        const QString terminology = QLocale::languageToCode(known, QLocale::ISO639Part2T);
        // ISO base media files (MP4) name languages by ISO 639-2/T, Matroska by /B.
        const bool isoMedia = muxer == QLatin1String("mp4") || muxer == QLatin1String("mov")
            || muxer == QLatin1String("ipod") || muxer == QLatin1String("3gp") || muxer == QLatin1String("ismv");
        // So "de" becomes "deu" for mp4 but "ger" for mov and Matroska, while "fr", which is not
        // in the list, becomes "fra" for both mp4 and mov and "fre" for Matroska.
        const bool quickTimeName = muxer == QLatin1String("mov") && kQuickTimeBibliographic.contains(bibliographic);
        const QString three = isoMedia && !quickTimeName ? terminology : bibliographic;
        if (three.size() == 3)
            return three;
    }
    // A code Qt does not know is kept if it has the shape of a three-letter code. Other text, such
    // as an unknown two-letter code, ends as "und".
    const bool letters =
        code.size() == 3 && std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    return letters ? code : QStringLiteral("und");
}

// The order of the replacements matters. "&" is escaped before "<", or the "&" of a fresh "&lt;"
// would be escaped again. Backslashes are replaced before line breaks are written as "\N", or
// those would be spoilt too. The tags are added last, so that their own backslash survives.
QByteArray assDialogue(const QString &text, bool escapeMarkup, const QByteArray &tags)
{
    QString body = text;
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (escapeMarkup)
        body.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
    // ASS has no escape: a backslash that would start a line break or a
    // tag becomes a full-width one.
    static const QRegularExpression code(QStringLiteral("\\\\(?=[nNh])|(?<=\\{)\\\\"));
    // A typed "C:\new" keeps its look as "C:＼new" instead of breaking the line after the colon. A
    // backslash before other letters is left alone unless it follows "{".
    body.replace(code, QStringLiteral("\uFF3C"));
    body.replace(QLatin1Char('\n'), QLatin1String("\\N"));
    // The leading fields are the read order, layer, style, name, three margins and effect that
    // FFmpeg expects before the text. "Default" must match the style name in kAssHeader. Commas in
    // the text do no harm, as it is the last field.
    return QByteArrayLiteral("0,0,Default,,0,0,0,,") + tags + body.toUtf8();
}

bool SubtitleStreams::open(const Project &project, const QString &codecName, AVFormatContext *muxer, QString *why)
{
    // Starts afresh, so streams from an earlier call do not reach write().
    m_streams.clear();
    // The rate is a divisor in millis(), so a missing one is replaced by 25.
    m_fps = project.fps > 0 ? project.fps : 25;
    // WebVTT reads "<" and "&" as markup; its encoder passes them through.
    m_escapeMarkup = codecName == QLatin1String("webvtt");
    const QList<const SubtitleTrack *> tracks = closedSubtitleTracks(project);
    // Nothing to add is a success: m_streams stays empty and write() then returns true without
    // touching the muxer.
    if (codecName.isEmpty() || tracks.isEmpty())
        return true;
    const AVCodec *encoder = avcodec_find_encoder_by_name(codecName.toLatin1().constData());
    if (!encoder) {
        *why = QCoreApplication::translate("SubtitleStreams", "This system has no %1 subtitle encoder.").arg(codecName);
        return false;
    }
    // Decided by the codec's id rather than its name, since encoders of different names can share
    // one id.
    m_placing = encoder->id == AV_CODEC_ID_WEBVTT ? Placing::CueSettings
        : encoder->id == AV_CODEC_ID_SUBRIP       ? Placing::OverrideTag
                                                  : Placing::TrackOnly;
    for (const SubtitleTrack *t : tracks) {
        Stream out;
        out.track = t;
        out.codec.reset(avcodec_alloc_context3(encoder));
        if (!out.codec) {
            *why = QCoreApplication::translate("SubtitleStreams", "The subtitle encoder could not be made.");
            return false;
        }
        AVCodecContext *c = out.codec.get();
        c->time_base = kMillis;
        const size_t headerSize = sizeof(kAssHeader) - 1;
        // The codec context frees this buffer itself with FFmpeg's allocator, so it has to come
        // from av_mallocz and not point at kAssHeader. The extra zero byte ends the string and is
        // not counted in subtitle_header_size.
        c->subtitle_header = static_cast<uint8_t *>(av_mallocz(headerSize + 1));
        if (!c->subtitle_header) {
            *why = QCoreApplication::translate("SubtitleStreams", "The subtitle encoder could not be made.");
            return false;
        }
        std::memcpy(c->subtitle_header, kAssHeader, headerSize);
        c->subtitle_header_size = int(headerSize);
        // Must be set before avcodec_open2, as the encoder reads its flags while opening.
        if (muxer->oformat->flags & AVFMT_GLOBALHEADER)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        int err = avcodec_open2(c, encoder, nullptr);
        if (err < 0) {
            *why = QCoreApplication::translate("SubtitleStreams", "The subtitle encoder could not be opened: %1")
                       .arg(OpenFailure::reason(err, OpenFailure::Way::Encode));
            return false;
        }
        // The stream belongs to the muxer's context; Stream only borrows the pointer and must not
        // free it.
        out.stream = avformat_new_stream(muxer, nullptr);
        if (!out.stream) {
            *why = QCoreApplication::translate("SubtitleStreams", "The subtitle stream could not be made.");
            return false;
        }
        // Only a wish: writing the header may set another time base, which is why write() rescales
        // to the stream's.
        out.stream->time_base = kMillis;
        err = avcodec_parameters_from_context(out.stream->codecpar, c);
        if (err < 0) {
            *why = QCoreApplication::translate("SubtitleStreams", "The subtitle stream could not be made: %1")
                       .arg(OpenFailure::reason(err, OpenFailure::Way::Encode));
            return false;
        }
        // Has to follow the copy of the codec parameters, because it changes a byte of the
        // extradata that copy brings along.
        if (m_placing == Placing::TrackOnly && !placeTrack(out.stream->codecpar, trackPlace(*t))) {
            *why = QCoreApplication::translate("SubtitleStreams", "The subtitle stream could not be made: its description is too short.");
            return false;
        }
        const QByteArray language =
            subtitleStreamLanguage(t->language, QString::fromLatin1(muxer->oformat->name)).toLatin1();
        av_dict_set(&out.stream->metadata, "language", language.constData(), 0);
        if (!t->name.isEmpty())
            av_dict_set(&out.stream->metadata, "title", t->name.toUtf8().constData(), 0);
        m_streams.push_back(std::move(out));
    }
    return true;
}

bool SubtitleStreams::write(AVFormatContext *muxer, QString *why)
{
    // One buffer serves all cues. A cue whose encoded form does not fit makes the encoder return
    // an error, which ends the export of subtitles.
    std::vector<uint8_t> buffer(64 * 1024);
    av::Packet packet(av_packet_alloc());
    for (Stream &s : m_streams) {
        // Where a format holds one place per track, overlaps are cut into successive pieces; the
        // other formats keep one sample per cue.
        const QList<ShownText> shown =
            m_placing == Placing::TrackOnly ? shownTexts(*s.track, m_fps) : cueTexts(*s.track, m_fps);
        // -1 lets the first cue start at 0.
        int64_t last = -1;
        for (const ShownText &cue : shown) {
            // Each cue starts after the one before, as the muxers ask.
            const int64_t start = std::max(cue.start, last + 1);
            // Measured from the moved start, so the duration below is at least 1 and the cast to
            // unsigned cannot wrap.
            const int64_t end = std::max(cue.end, start + 1);
            // Remembers the start, not the end, so cues may still overlap. Two cues at 1000 ms go
            // out at 1000 and 1001.
            last = start;
            const CuePlace place = cue.place;
            const QByteArray line =
                assDialogue(cue.text, m_escapeMarkup,
                            m_placing == Placing::OverrideTag ? subRipPlaceTag(place) : QByteArray());
            AVSubtitleRect rect{};
            rect.type = SUBTITLE_ASS;
            // The encoder only reads the text. It points into line, and the rect array lies on the
            // stack, so sub must not be given to avsubtitle_free.
            rect.ass = const_cast<char *>(line.constData());
            AVSubtitleRect *rects[] = {&rect};
            AVSubtitle sub{};
            sub.format = 1;
            sub.start_display_time = 0;
            // Display times are milliseconds relative to pts: a cue from 1500 to 4000 ms has 0 and
            // 2500 here.
            sub.end_display_time = uint32_t(end - start);
            sub.num_rects = 1;
            sub.rects = rects;
            // AVSubtitle counts pts in microseconds, unlike the packet further down: 1500 ms
            // becomes 1500000.
            sub.pts = av_rescale_q(start, kMillis, AV_TIME_BASE_Q);
            const int size = avcodec_encode_subtitle(s.codec.get(), buffer.data(), int(buffer.size()), &sub);
            if (size < 0) {
                *why = QCoreApplication::translate("SubtitleStreams", "A subtitle could not be encoded: %1")
                           .arg(OpenFailure::reason(size, OpenFailure::Way::Encode));
                return false;
            }
            // Gives the packet its own memory, so the shared buffer can be overwritten by the next
            // cue while the muxer still holds this one.
            int err = av_new_packet(packet.get(), size);
            if (err < 0) {
                *why = QCoreApplication::translate("SubtitleStreams", "A subtitle could not be written: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Write));
                return false;
            }
            std::memcpy(packet->data, buffer.data(), size_t(size));
            if (m_placing == Placing::CueSettings) {
                const QByteArray settings = webVttCueSettings(place);
                if (!settings.isEmpty()) {
                    // The settings travel beside the text as side data, which belongs to the
                    // packet. A cue at the bottom gets none.
                    uint8_t *side =
                        av_packet_new_side_data(packet.get(), AV_PKT_DATA_WEBVTT_SETTINGS, size_t(settings.size()));
                    if (!side) {
                        *why = QCoreApplication::translate("SubtitleStreams", "A subtitle could not be written: out of memory.");
                        return false;
                    }
                    std::memcpy(side, settings.constData(), size_t(settings.size()));
                }
            }
            // The stream's time base is read here, after the header, when it has its final value.
            // A cue at 1500 ms gets pts 1500 in a base of 1/1000 and 135000 in one of 1/90000.
            packet->pts = packet->dts = av_rescale_q(start, kMillis, s.stream->time_base);
            packet->duration = av_rescale_q(end - start, kMillis, s.stream->time_base);
            packet->stream_index = s.stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, which is why the
            // same packet can be used for the next cue.
            err = av_interleaved_write_frame(muxer, packet.get());
            if (err < 0) {
                *why = QCoreApplication::translate("SubtitleStreams", "A subtitle could not be written: %1").arg(OpenFailure::reason(err, OpenFailure::Way::Write));
                return false;
            }
        }
    }
    return true;
}

} // namespace editor
