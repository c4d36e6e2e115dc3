#pragma once

#include "FieldInfo.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class DataStore;
class PersistentRecord;
struct ModelSchema;

// A backup could not be read or written; `message` is what the user reads.
class BackupError : public std::runtime_error
{
public:
    explicit BackupError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// How one stored field travels in the backup document.
enum class BackupFieldRole {
    Plain,
    Day,         // a day number written as "YYYY-MM-DD"
    Image,       // an image path written as its file name
    ImageList,   // a list of image paths written as file names
    Repeat,      // "NONE", "MONTHLY" or "YEARLY"
    RestoreTime, // written, but the restore takes the time of the restore
    Skipped,     // not in the document
};

struct BackupField
{
    int index = 0;        // in the model's field list
    std::string key;      // the document's key
    FieldType type = FieldType::Text;
    BackupFieldRole role = BackupFieldRole::Plain;
    bool optional = false; // a reader takes a missing key or null
};

// One array of the document: a record model and its fields, derived from the store's one
// field list of the model.
struct BackupKind
{
    std::string key;
    const ModelSchema *schema = nullptr;
    // Numbered kinds carry "id"; the others are keyed and derive their uid from the key.
    bool numbered = true;
    QString uidNamespace;
    int idIndex = -1;
    int keyIndex = -1;
    int uidIndex = -1;
    QList<BackupField> fields; // every field but the uid
};

// The backup document: the 21 record models that travel, as one JSON object with one array
// per model. Elements are held as the JSON objects the tolerant reader accepted.
struct BackupData
{
    qint64 version = 1;
    QString exportedAt;
    // One array per kind of `kinds()`, in that order.
    std::vector<std::vector<nlohmann::json>> arrays;
    // The document had an integer "version" and at least one known key holding an array; a
    // document without them ("{}", a stray JSON file) is never restored.
    bool recognised = true;

    BackupData();
    // Defined where the JSON type is complete, so that the header needs only its declaration.
    BackupData(const BackupData &);
    BackupData(BackupData &&) noexcept;
    BackupData &operator=(const BackupData &);
    BackupData &operator=(BackupData &&) noexcept;
    ~BackupData();

    static const QList<BackupKind> &kinds();
    static int kindIndex(std::string_view key);
    const std::vector<nlohmann::json> &array(std::string_view key) const;
    std::vector<nlohmann::json> &array(std::string_view key);

    // Pretty printed, keys sorted, "/" and non-ASCII written as they are. Throws BackupError
    // when a number is not finite.
    static QByteArray encode(const BackupData &data);
    // Throws BackupError when the bytes are not JSON or not an object; other damage costs
    // only the element or array concerned.
    static BackupData decode(const QByteArray &bytes);

    // The store's records as a document. With `includeFiles` the records name their images
    // by file name; without, no image at all. On the store's thread (a reader's on a worker).
    // Throws BackupError when a model cannot be read, so that no export silently leaves
    // records out. `progress` hears the records read so far of how many.
    static BackupData snapshot(DataStore &store, bool includeFiles,
                               const std::function<void(qint64 done, qint64 total)> &progress = {});
    // Replaces every record of the store with the document's, in one save. Throws BackupError
    // when the document is not a backup or the save fails; then the store holds exactly what
    // it held before and no counter has moved. Main thread.
    static BackupData restore(const QByteArray &bytes, DataStore &store);
    // The same for a document already decoded (a large one costs as much to decode as to store).
    static BackupData restore(BackupData data, DataStore &store);

    // The records the restore writes, made from the document (any thread).
    struct Records
    {
        // Per kind of `kinds()`: the entries that become records, the first of a repeated
        // number or key.
        std::vector<std::vector<std::shared_ptr<PersistentRecord>>> kinds;
        // The highest number of each numbered kind, by the store's type name.
        QList<std::pair<QString, qint64>> counters;
    };
    Records records() const;

    static std::optional<QString> dayText(std::optional<qint64> dayNumber);
    static std::optional<QString> imageName(const std::optional<QString> &path);
    // The distinct image names of documents, messages and meals, in that order.
    QStringList imageNames() const;
};

namespace BackupText {
inline QString formatError()
{
    return QCoreApplication::translate("Backup", "文件格式不正确");
}
} // namespace BackupText
