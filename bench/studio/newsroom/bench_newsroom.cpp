// The newsroom's costs on the GUI thread: a timed save of a large newsroom, the
// answer to a running order of 200 stories, 8 MiB arriving in 1 KiB pieces
// with the message end searched on from where it stopped beside decoding and
// searching the whole buffer at every arrival, and the prompter's rebuild and
// paint of a show of 60 stories at 1920 x 1080.
#include "bench/support/benchsupport.h"
#include "studio/app/database.h"
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/newsroom.h"
#include "studio/newsroom/prompter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// Times newsroom work on the calling thread with generated input, so that runs can be compared.
// The filler text steps through a fixed word list from a seed and comes out the same each time;
// the newsrooms, the running order message and the prompter's show are all built from it. Each
// benchmark prepares its data outside the timed span, then measures one operation and adds
// counters describing the load. The save benchmark drives the Qt event loop itself, so main has to
// create the application before the benchmarks run.
QString words(int n, int seed)
{
    static const char *const kWords[] = {"storm",    "river", "council", "[camera 2]", "tonight", "bridge",
                                         "minister", "rain",  "the",     "and",        "of",      "closed"};
    QStringList list;
    for (int i = 0; i < n; ++i)
        list << QLatin1String(kWords[(i * 7 + seed) % 12]);
    return list.join(QLatin1Char(' '));
}

// Builds shows * stories stories and tops each one up to the given number of versions. With 20, 60
// and 60 that makes 1200 stories and at least 72,000 versions of text to save.
void fill(Newsroom &news, int shows, int stories, int versions)
{
    for (int r = 0; r < shows; ++r) {
        News::Rundown *show = news.addRundown(QStringLiteral("Show %1").arg(r), QDate(2026, 1, 1), QTime(19, 0), 1800);
        for (int s = 0; s < stories; ++s) {
            News::Story *story = news.addStory(show, -1, QStringLiteral("story %1").arg(s), QStringLiteral("Desk"));
            story->script = words(120, s);
            story->headline = words(8, s + 1);
            // Starts at the number of versions the story already has, so those made by addStory
            // count toward the total. The first field rises by one per entry, which keeps the
            // entries apart.
            for (int v = story->versions.size(); v < versions; ++v)
                story->versions.append(
                    {1767225600000 + v, QStringLiteral("Desk"), story->slug, words(120, v), QStringLiteral("edited")});
        }
    }
}

// What a timed save costs the GUI thread: the save timer's time-out, which
// hands the newsroom to its writer thread. The writer's time for making and
// writing the texts, and a whole save as on closing, are in the counters.
void BM_SaveNewsroom(benchmark::State &state)
{
    // The order of these three matters at the end of the function: the newsroom goes first, then
    // the database it points to, then the folder holding the files.
    QTemporaryDir dir;
    Database db;
    db.open(dir.path(), nullptr);
    Newsroom news(&db);
    fill(news, 20, 60, 60);
    news.save();
    // Found by type alone, so this relies on the save timer being the first QTimer among the
    // newsroom's children. Interval 0 lets it fire on the next pass of the event loop, which keeps
    // the usual delay out of the measurement.
    QTimer *timer = news.findChild<QTimer *>();
    timer->setInterval(0);
    std::vector<double> ms;
    double writerMs = 0;
    for (auto _ : state) {
        // The name is changed directly through the pointer, and the timer is then started by hand.
        news.findRundown(news.rundowns().first().id)->name += QLatin1Char('x');
        timer->start();
        const auto start = std::chrono::steady_clock::now();
        // processEvents returns after the timer's slots have run, so the reading covers the whole
        // hand-over. The loop ends only because the timer is no longer active once it has fired.
        while (timer->isActive())
            QCoreApplication::processEvents();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        // Lets the writer finish before the next edit, so saves do not overlap. writerMs counts
        // from the same start and therefore includes the hand-over; the last iteration's value is
        // the one reported.
        while (news.savePending())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        writerMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    benchsupport::reportMedian(state, ms, 50);
    state.counters["writer_ms"] = writerMs;
    const auto start = std::chrono::steady_clock::now();
    news.save();
    state.counters["whole_save_ms"] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Divides by 1 << 20, so 5,242,880 bytes read as 5.
    state.counters["stored_MB"] = double(db.setting(QStringLiteral("news/data")).toByteArray().size()) / (1 << 20);
}

// The message text is built before timing. The same message, with the same roID, goes to the same
// server on every run, so only the first run meets an empty newsroom.
void BM_RoCreate200(benchmark::State &state)
{
    QString stories;
    for (int i = 0; i < 200; ++i)
        stories += QStringLiteral("<story><storyID>s%1</storyID><storySlug>Story %1</storySlug><item><objTB>25</objTB>"
                                  "<itemEdDur>250</itemEdDur><itemSlug>VT %1</itemSlug></item><storyBody><p>%2 "
                                  "<pi>camera 2</pi></p><p>%3</p></storyBody></story>")
                       .arg(i)
                       .arg(words(60, i), words(60, i + 3));
    const QString message =
        QStringLiteral("<mos><mosID>dev</mosID><ncsID>NCS1</ncsID><messageID>1</messageID><roCreate><roID>42</roID>"
                       "<roSlug>Evening</roSlug><roEdDur>00:45:00</roEdDur>%1</roCreate></mos>")
            .arg(stories);
    Newsroom news(nullptr);
    MosServer mos(&news);
    benchsupport::medianOfRuns(state, 100, [&] { benchmark::DoNotOptimize(mos.handleMessage(message, {})); });
    // value(0) gives an empty rundown when there is none, so a message that was not taken in shows
    // as 0 stories.
    state.counters["stories"] = double(news.rundowns().value(0).stories.size());
}

// GUI time for total bytes arriving in 1 KiB pieces without a message end:
// Arg 0 searches on from where it stopped, Arg 1 decodes and searches the
// whole buffer at every arrival.
void BM_SlowPeer(benchmark::State &state)
{
    const bool rescan = state.range(0) == 1;
    const qsizetype total = state.range(1) * 1024 * 1024;
    // Exactly 1024 bytes and without a '<', so no piece can complete the end tag and each search
    // runs to the end of the data.
    const QByteArray piece = QByteArray(1023, 'x') + '\n';
    std::vector<double> ms;
    for (auto _ : state) {
        QByteArray buffer = "<mos><ncsID>NCS1</ncsID><roCreate>";
        // Carries the search position from one arrival to the next. It belongs to this buffer and
        // must start at 0 together with it.
        qsizetype from = 0;
        const auto start = std::chrono::steady_clock::now();
        while (buffer.size() + piece.size() <= total) {
            buffer += piece;
            if (rescan) {
                // The cost grows with the square of the total: 1 MiB arrives in 1023 pieces, and
                // decoding the buffer at each one adds up to about 512 MiB.
                const QString text = MosServer::decode(buffer, MosServer::Encoding::Utf8);
                benchmark::DoNotOptimize(text.indexOf(QLatin1String("</mos>")));
            } else {
                benchmark::DoNotOptimize(MosServer::messageEnd(buffer, MosServer::Encoding::Utf8, &from));
            }
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    benchsupport::reportMedian(state, ms, rescan ? 0 : 1000);
    state.counters["MiB"] = double(state.range(1));
}

// news must stay declared before prompter, which takes its address while being built and is
// destroyed first.
struct PrompterShow
{
    Newsroom news{nullptr};
    Prompter prompter{&news};
    PrompterShow()
    {
        News::Rundown *show = news.addRundown(QStringLiteral("Eve"), {}, QTime(19, 0), 1800);
        for (int s = 0; s < 60; ++s) {
            News::Story *story = news.addStory(show, -1, QStringLiteral("story %1").arg(s), QStringLiteral("Desk"));
            story->script = words(40, s) + QLatin1Char('\n') + words(40, s + 1) + QLatin1Char('\n') + words(30, s + 2);
            // Every third story, from 0 to 57, is a "sot", which makes 20 of them beside 40
            // readers.
            story->kind = s % 3 ? QStringLiteral("reader") : QStringLiteral("sot");
            story->outCue = QStringLiteral("back to the studio");
        }
        prompter.resize(1920, 1080);
        prompter.setScript(show->id);
    }
};

void BM_PrompterRebuild60(benchmark::State &state)
{
    PrompterShow s;
    benchsupport::medianOfRuns(state, 30, [&] { s.prompter.rebuild(); });
    state.counters["blocks"] = double(s.prompter.blockTexts().size());
}

void BM_PrompterPaint1080(benchmark::State &state)
{
    PrompterShow s;
    // Halfway down the text, so the painted part lies away from the beginning and end of the show.
    s.prompter.setPosition(s.prompter.documentHeight() / 2);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    benchsupport::medianOfRuns(state, 4, [&] { s.prompter.render(&image); });
}

} // namespace

BENCHMARK(BM_SaveNewsroom)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RoCreate200)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
// The first argument is the mode, the second the size in MiB. Both modes run at 1 MiB for a direct
// comparison; only the continued search runs at 8, where rescanning would take some 64 times as
// much work as at 1.
BENCHMARK(BM_SlowPeer)
    ->Args({0, 8})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_PrompterRebuild60)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PrompterPaint1080)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // Qt reads this when the application is constructed, so it must be set first; no display is
    // then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::runBenchmarks(argc, argv);
}
