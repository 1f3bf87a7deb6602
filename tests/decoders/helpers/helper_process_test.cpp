#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "decoders/helpers/helper_process.h"
#include "decoders/helpers/helper_reply.h"
#include "decoders/load_error.h"

using namespace orvane::decoders;

namespace {

HelperRequest request(const char* mode) {
    HelperRequest r;
    r.program = QStringLiteral(TEST_HELPER);
    r.arguments = {QString::fromLatin1(mode)};
    r.label = QStringLiteral("Teste");
    r.limits.address_space = std::uint64_t(256) << 20;
    r.limits.deadline_ms = 1500;
    return r;
}

// The error text of a request that must fail.
std::string failure(const HelperRequest& r) {
    try {
        run_helper(r);
    } catch (const LoadError& error) {
        return error.text().toStdString();
    }
    return "(no error)";
}

}  // namespace

TEST(HelperProcess, AnswersWithWhatTheHelperWrote) {
    HelperRequest r = request("echo");
    r.input = QByteArray(3 << 20, 'x') + "end";  // more than a pipe holds at once
    EXPECT_EQ(run_helper(r), r.input);
}

// Each way a helper can go wrong ends in an error text naming the decoder, never in a hang or a
// crash of the caller.
TEST(HelperProcess, EveryRunawayEndsWithAnErrorText) {
    struct Case {
        const char* mode;
        const char* text;
    } cases[] = {
        {"fail", "Teste: dados recusados"},
        {"spin", "Teste: "},  // the CPU limit or the deadline, whichever comes first
        {"sleep", "Teste: tempo esgotado"},
        {"hog", "Teste: o decodificador parou"},
        {"abort", "Teste: o decodificador parou"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::string text = failure(request(c.mode));
        EXPECT_EQ(text.rfind(c.text, 0), 0u) << text;
    }
    HelperRequest missing = request("echo");
    missing.program = QStringLiteral("/nonexistent/orvane-helper");
    EXPECT_EQ(failure(missing), "Teste: decodificador indisponível");
}

// A started helper serves the next request too; one that was stopped is replaced by a fresh one.
TEST(HelperProcess, StartedHelpersServeAgainAndAStoppedOneIsReplaced) {
    const QByteArray first = run_helper(request("pid"));
    EXPECT_EQ(run_helper(request("pid")), first);
    EXPECT_EQ(failure(request("abort")).rfind("Teste: o decodificador parou", 0), 0u);
    const QByteArray next = run_helper(request("pid"));
    EXPECT_FALSE(next.isEmpty());
    EXPECT_EQ(run_helper(request("echo")).size(), 0);
}

TEST(HelperProcess, TheCancelFlagStopsTheHelper) {
    HelperRequest r = request("sleep");
    r.limits.deadline_ms = 600'000;
    auto flag = std::make_shared<std::atomic<bool>>(false);
    r.cancel = flag;
    std::thread canceller([flag] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        flag->store(true);
    });
    const std::string text = failure(r);
    canceller.join();
    EXPECT_EQ(text, "Teste: abandonada");
}

TEST(HelperReply, PartsSurviveTheWireAndDamageIsRefused) {
    HelperReply reply;
    reply.add("SIZE", "4 3 0");
    reply.add("JPEG", QByteArray("\xff\xd8\0\xff\xd9", 5));
    const QByteArray packed = reply.pack();
    const HelperReply back = HelperReply::unpack(packed);
    EXPECT_EQ(back.part("SIZE"), QByteArray("4 3 0"));
    EXPECT_EQ(back.part("JPEG"), QByteArray("\xff\xd8\0\xff\xd9", 5));
    EXPECT_FALSE(back.part("ARR ").has_value());
    for (const QByteArray& bad : {packed.chopped(1), packed.left(10), QByteArray("ORH0"),
                                  QByteArray("ORH1SIZE\xff\xff\xff\xff\xff\xff\xff\x7f", 16)})
        EXPECT_THROW(HelperReply::unpack(bad), LoadError) << bad.toHex().toStdString();
}
