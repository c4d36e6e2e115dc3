#pragma once

#include <QList>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <functional>

class DataStore;

// Reads every memory a page at a time, so that thousands of them never hold the GUI thread for
// long: in the order of their numbers, each page after the last number read (an offset made each
// page skip every row before it: the last pages of 5,000 took 8 ms each), with the event loop
// getting a turn once 2 ms of pages have run.
class MemoryPages
{
public:
    using Row = std::function<void(const QVariantList &values)>;
    // Asked after each turn of the event loop: true ends the read at once, before the store is
    // read again (whoever asked may be gone by then).
    using Stopped = std::function<bool()>;

    // Hands `row` the values of `fields` of each memory; the first field must be Memory::f_id.
    // True once every memory was read, false when `stopped` ended the read.
    static QCoro::Task<bool> read(DataStore &store, QList<int> fields, int pageSize, Row row, Stopped stopped);
};
