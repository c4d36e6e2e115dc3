// The backup's costs: the container against a plain AES-256-GCM loop over the same bytes
// (key derivation excluded), and the record snapshot and restore of a large store.
#include "AssetCrypto.h"
#include "BackupData.h"
#include "DataStore.h"
#include "EncryptedBackup.h"
#include "Records.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QTemporaryFile>
#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr qint64 contentBytes = 256LL * 1024 * 1024;
constexpr qint64 piece = 1 << 20;

// Takes every byte and keeps none, so the writer's cost is measured, not memory's.
class Sink : public QIODevice
{
public:
    Sink() { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override { return size; }
};

const QByteArray &content()
{
    static const QByteArray bytes = AssetCrypto::randomBytes(int(piece));
    return bytes;
}

void PlainAesGcm(benchmark::State &state)
{
    const auto key = AssetCrypto::randomKey();
    const QByteArray nonce(12, 'n');
    for (auto _ : state) {
        for (qint64 done = 0; done < contentBytes; done += EncryptedBackup::chunkSize) {
            const QByteArray chunk = QByteArray::fromRawData(content().constData() + done % piece,
                                                             EncryptedBackup::chunkSize);
            benchmark::DoNotOptimize(AssetCrypto::sealBytes(key, nonce, chunk, QByteArray(33, 'h')));
        }
    }
    state.SetBytesProcessed(state.iterations() * contentBytes);
}
BENCHMARK(PlainAesGcm)->Unit(benchmark::kMillisecond);

void ContainerWrite(benchmark::State &state)
{
    for (auto _ : state) {
        Sink sink;
        EncryptedBackup::Writer writer(sink, QStringLiteral("pw"), 1, 8192, QByteArray(16, 's'), QByteArray(8, 'n'));
        writer.beginEntry(3, QStringLiteral("big"), contentBytes);
        for (qint64 done = 0; done < contentBytes; done += piece)
            writer.write(content());
        writer.beginEntry(0, {}, 0);
        writer.finish();
    }
    state.SetBytesProcessed(state.iterations() * contentBytes);
}
BENCHMARK(ContainerWrite)->Unit(benchmark::kMillisecond);

void ContainerRead(benchmark::State &state)
{
    QTemporaryFile file;
    file.open();
    {
        EncryptedBackup::Writer writer(file, QStringLiteral("pw"), 1, 8192, QByteArray(16, 's'), QByteArray(8, 'n'));
        writer.beginEntry(3, QStringLiteral("big"), contentBytes);
        for (qint64 done = 0; done < contentBytes; done += piece)
            writer.write(content());
        writer.beginEntry(0, {}, 0);
        writer.finish();
    }
    file.close();
    for (auto _ : state) {
        file.open();
        file.seek(0);
        EncryptedBackup::Reader reader(file);
        reader.unlock(QStringLiteral("pw"));
        const auto entry = reader.nextEntry();
        reader.skip(entry->size);
        benchmark::DoNotOptimize(reader.nextEntry());
        file.close();
    }
    state.SetBytesProcessed(state.iterations() * contentBytes);
}
BENCHMARK(ContainerRead)->Unit(benchmark::kMillisecond);

std::unique_ptr<DataStore> bigStore(int records)
{
    auto store = DataStore::inMemory();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 1; i <= records; ++i)
        store->context().insert(std::make_shared<Note>(i, QStringLiteral("笔记 %1").arg(i),
                                                       QStringLiteral("内容 https://example.org/%1").arg(i),
                                                       QStringLiteral("tag"), i % 2 == 0, now, now));
    store->save();
    return store;
}

void SnapshotAndEncode(benchmark::State &state)
{
    TestEnvironment env;
    auto store = bigStore(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BackupData::encode(BackupData::snapshot(*store, true)));
}
BENCHMARK(SnapshotAndEncode)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

// The two halves apart, to tell where the time goes.
void Snapshot(benchmark::State &state)
{
    TestEnvironment env;
    auto store = bigStore(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(BackupData::snapshot(*store, true));
}
BENCHMARK(Snapshot)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void Encode(benchmark::State &state)
{
    TestEnvironment env;
    const BackupData data = BackupData::snapshot(*bigStore(int(state.range(0))), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(BackupData::encode(data));
}
BENCHMARK(Encode)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

void DecodeAndRestore(benchmark::State &state)
{
    TestEnvironment env;
    const QByteArray document = BackupData::encode(BackupData::snapshot(*bigStore(int(state.range(0))), true));
    auto target = DataStore::inMemory();
    for (auto _ : state)
        benchmark::DoNotOptimize(BackupData::restore(document, *target));
}
BENCHMARK(DecodeAndRestore)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestEnvironment::installProcessDefaults();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
