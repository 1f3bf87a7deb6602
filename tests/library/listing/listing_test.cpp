// The scanner's two helpers: the folder lister that walks on its own thread and hands listings
// over in chunks, and the row lookup of one folder that guesses the listing order.
#include <map>

#include <QTemporaryDir>

#include "../catalogue_test_support.h"
#include "library/folder_lister.h"
#include "library/folder_rows.h"

namespace orvane::library {
namespace {

using testing::write_file;

// Every chunk the lister gives, in order.
std::vector<ListingChunk> drain(FolderLister& lister) {
    std::vector<ListingChunk> chunks;
    ListingChunk chunk;
    while (lister.next(chunk)) chunks.push_back(std::move(chunk));
    return chunks;
}

class Lister : public ::testing::Test {
  protected:
    void put(const QString& relative) { write_file(root + "/" + relative, "x"); }
    QTemporaryDir dir;
    QString root = QFileInfo(dir.path()).canonicalFilePath();
};

TEST_F(Lister, LargeFolderComesInChunksThatOnlyTheLastCloses) {
    const int files = static_cast<int>(FolderLister::CHUNK_FILES) * 2 + 5;
    for (int i = 0; i < files; ++i) put(QString("f%1.jpg").arg(i));
    put("notas.txt");
    FolderLister lister(root, {});
    const std::vector<ListingChunk> chunks = drain(lister);
    ASSERT_EQ(chunks.size(), 3u);
    std::size_t seen = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(chunks[i].folder, root);
        EXPECT_EQ(chunks[i].first, i == 0);
        EXPECT_EQ(chunks[i].last, i == 2);
        seen += chunks[i].files.size();
    }
    EXPECT_EQ(seen, static_cast<std::size_t>(files));  // the text file is not listed
    EXPECT_TRUE(chunks.back().complete);
    EXPECT_EQ(chunks.back().files.back().status.size, 1);
}

TEST_F(Lister, FoldersComeDepthFirstEachAsOneRun) {
    put("a.jpg");
    put("viagem/b.jpg");
    put("viagem/dia2/c.jpg");
    put("natal/d.png");
    put("node_modules/e.jpg");
    FolderLister lister(root, {});
    std::vector<QString> order;
    std::map<QString, std::vector<std::string>> keys;
    for (const ListingChunk& chunk : drain(lister)) {
        ASSERT_TRUE(chunk.first && chunk.last) << chunk.folder.toStdString();
        EXPECT_TRUE(chunk.complete);
        order.push_back(chunk.folder);
        for (const ListedFile& file : chunk.files) keys[chunk.folder].push_back(file.key);
    }
    ASSERT_EQ(order.size(), 4u);  // node_modules is never walked
    EXPECT_EQ(order[0], root);
    // Whatever the listing order of the two subfolders, viagem/dia2 directly follows viagem.
    const auto viagem = std::find(order.begin(), order.end(), root + "/viagem");
    ASSERT_NE(viagem, order.end());
    ASSERT_NE(viagem + 1, order.end());
    EXPECT_EQ(*(viagem + 1), root + "/viagem/dia2");
    EXPECT_EQ(keys[root + "/natal"], std::vector<std::string>{"d.png"});
}

TEST_F(Lister, UnopenableRootGivesOneIncompleteChunkWithAnError) {
    FolderLister lister(root + "/nao-existe", {});
    const std::vector<ListingChunk> chunks = drain(lister);
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_TRUE(chunks[0].first && chunks[0].last);
    EXPECT_FALSE(chunks[0].complete);
    EXPECT_EQ(chunks[0].errors, 1);
}

TEST_F(Lister, CancelledWalkListsNothing) {
    put("f.jpg");
    const CancelFlag cancel = make_cancel_flag();
    cancel->store(true);
    FolderLister lister(root, cancel);
    EXPECT_TRUE(drain(lister).empty());
}

TEST_F(Lister, DestroyedWhileTheWalkWaitsOnAFullQueue) {
    // More folders than the queue holds: the walking thread blocks until the lister goes.
    for (std::size_t i = 0; i < FolderLister::QUEUE_CHUNKS * 3; ++i)
        put(QString("p%1/a.jpg").arg(i));
    {
        FolderLister lister(root, {});
        ListingChunk chunk;
        ASSERT_TRUE(lister.next(chunk));
    }  // returning at all is the test: the destructor must not wait forever
}

TEST(FolderRowsLookup, FindsEveryRowWhateverTheOrderOfLookups) {
    const std::vector<std::string> stored = {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"};
    const std::vector<std::vector<std::string>> orders = {
        {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"},  // the order of the rows
        {"e.jpg", "d.jpg", "c.jpg", "b.jpg", "a.jpg"},  // reversed
        {"c.jpg", "novo.jpg", "a.jpg", "e.jpg"},        // a new file and gaps
        {"b.jpg", "b.jpg"},                             // the same name twice
    };
    for (const auto& order : orders) {
        FolderRows rows;
        for (std::size_t i = 0; i < stored.size(); ++i) {
            FolderRows::Row row;
            row.size = static_cast<qint64>(100 + i);
            rows.add(stored[i], row);
        }
        for (const std::string& key : order) {
            const FolderRows::Row* row = rows.find(key);
            const auto at = std::find(stored.begin(), stored.end(), key);
            if (at == stored.end()) {
                EXPECT_EQ(row, nullptr) << key;
            } else {
                ASSERT_NE(row, nullptr) << key;
                EXPECT_EQ(row->size, 100 + (at - stored.begin())) << key;
            }
        }
    }
}

TEST(FolderRowsLookup, KeysAreComparedWholeAndClearForgetsEverything) {
    FolderRows rows;
    rows.add("foto.jpg", {});
    rows.add("foto.jpg.jpg", {});
    EXPECT_EQ(rows.find("foto"), nullptr);
    EXPECT_EQ(rows.find("Foto.jpg"), nullptr);
    EXPECT_NE(rows.find("foto.jpg.jpg"), nullptr);
    EXPECT_NE(rows.find("foto.jpg"), nullptr);
    rows.clear();
    EXPECT_EQ(rows.size(), 0u);
    EXPECT_EQ(rows.find("foto.jpg"), nullptr);
}

}  // namespace
}  // namespace orvane::library
