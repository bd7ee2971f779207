// Encoding and decoding of the compact row blocks described in RowStore.h.
#include "data/RowStore.h"

#include <sqlite3.h>

#include <sys/mman.h>

#include <cassert>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

// One transparent huge page: the unit in which row memory is taken from the kernel.
constexpr size_t kChunkBytes = size_t(2) << 20;
// Chunks kept after a store lets them go, ready for the next open.
constexpr size_t kReservaChunks = 32; // 64 MiB

// `bytes` (a multiple of kChunkBytes) of fresh memory starting on a huge-page boundary,
// advised as huge pages; `llenar` also faults it all in with one call. Where huge pages
// are switched off the first advice is ignored and the call still fills the chunk at
// once; a kernel without that call (before 5.14) ignores it, and pages come one by one
// as from malloc.
uint8_t *mapear(size_t bytes, bool llenar) {
    const size_t total = bytes + kChunkBytes;
    void *raw = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        throw std::bad_alloc();
    const uintptr_t inicio = reinterpret_cast<uintptr_t>(raw);
    const uintptr_t alineado = (inicio + kChunkBytes - 1) & ~uintptr_t(kChunkBytes - 1);
    if (alineado > inicio)
        ::munmap(raw, alineado - inicio);
    if (inicio + total > alineado + bytes)
        ::munmap(reinterpret_cast<void *>(alineado + bytes), inicio + total - (alineado + bytes));
    void *p = reinterpret_cast<void *>(alineado);
    ::madvise(p, bytes, MADV_HUGEPAGE);
    if (llenar)
        ::madvise(p, bytes, MADV_POPULATE_WRITE);
    return static_cast<uint8_t *>(p);
}

// Chunks given back, shared by every store of the process.
struct Reserva {
    std::mutex m;
    std::vector<uint8_t *> libres;
};

Reserva &reserva() {
    static Reserva *r = new Reserva; // never destroyed: stores may outlive static destructors
    return *r;
}

uint8_t *tomarChunk() {
    {
        Reserva &r = reserva();
        std::lock_guard<std::mutex> lock(r.m);
        if (!r.libres.empty()) {
            uint8_t *p = r.libres.back();
            r.libres.pop_back();
            return p;
        }
    }
    return mapear(kChunkBytes, true);
}

void devolverChunk(uint8_t *p) {
    {
        Reserva &r = reserva();
        std::lock_guard<std::mutex> lock(r.m);
        if (r.libres.size() < kReservaChunks) {
            // The kernel may take these pages back when memory runs short; until then
            // the next open writes over them without a fault.
            ::madvise(p, kChunkBytes, MADV_FREE);
            r.libres.push_back(p);
            return;
        }
    }
    ::munmap(p, kChunkBytes);
}

inline uint64_t zigzag(int64_t v) { return (uint64_t(v) << 1) ^ uint64_t(v >> 63); }
inline int64_t unzigzag(uint64_t v) { return int64_t(v >> 1) ^ -int64_t(v & 1); }

inline size_t varintSize(uint64_t v) {
    size_t n = 1;
    while (v >= 0x80) { v >>= 7; ++n; }
    return n;
}

inline uint8_t *putVarint(uint8_t *p, uint64_t v) {
    while (v >= 0x80) { *p++ = uint8_t(v) | 0x80; v >>= 7; }
    *p++ = uint8_t(v);
    return p;
}

inline const uint8_t *getVarint(const uint8_t *p, uint64_t &v) {
    uint64_t r = 0;
    int shift = 0;
    while (*p & 0x80) { r |= uint64_t(*p++ & 0x7f) << shift; shift += 7; }
    r |= uint64_t(*p++) << shift;
    v = r;
    return p;
}

// Skips one encoded value whose tag has been read.
inline const uint8_t *skipValue(const uint8_t *p, CellType t) {
    uint64_t v;
    switch (t) {
    case CellType::Null: return p;
    case CellType::Integer: return getVarint(p, v);
    case CellType::Real: return p + sizeof(double);
    case CellType::Text:
    case CellType::Blob: p = getVarint(p, v); return p + v;
    }
    return p;
}

} // namespace

QString textoReal(double v) {
    char buf[64];
    sqlite3_snprintf(sizeof buf, buf, "%!.15g", v);
    return QString::fromLatin1(buf);
}

QString Cell::toString() const {
    switch (type) {
    case CellType::Null: return QString();
    case CellType::Integer: return QString::number(integer);
    case CellType::Real: return textoReal(real);
    case CellType::Text:
    case CellType::Blob: return QString::fromUtf8(data, size);
    }
    return QString();
}

QByteArray Cell::toUtf8() const {
    switch (type) {
    case CellType::Null: return QByteArray();
    case CellType::Integer: return QByteArray::number(qlonglong(integer));
    case CellType::Real: return textoReal(real).toLatin1();
    case CellType::Text:
    case CellType::Blob: return QByteArray(data, size);
    }
    return QByteArray();
}

// ---- the row index ------------------------------------------------------------------

void IndiceFilas::crecer() {
    const size_t cap = cap_ ? cap_ * 2 : 1024;
    const size_t bytes = cap * sizeof(void *); // from 2 MiB on, a multiple of kChunkBytes
    const size_t viejos = cap_ * sizeof(void *);
    const uint8_t **p;
    if (bytes < kChunkBytes) {
        p = static_cast<const uint8_t **>(std::realloc(p_, bytes));
        if (!p)
            throw std::bad_alloc();
    } else {
        p = reinterpret_cast<const uint8_t **>(mapear(bytes, false));
        if (viejos < kChunkBytes) {
            std::memcpy(p, p_, n_ * sizeof(void *));
            std::free(p_);
        } else if (::mremap(p_, viejos, viejos, MREMAP_MAYMOVE | MREMAP_FIXED, p) == MAP_FAILED) {
            std::memcpy(p, p_, n_ * sizeof(void *));
            ::munmap(p_, viejos);
        }
        // Otherwise the old pages were moved, not copied, to the start of the new
        // mapping (both on huge-page boundaries): copying 64 MiB of pointers and faulting
        // their new pages held a reading window for 100-190 ms at 4 and 8 million rows.
    }
    p_ = p;
    cap_ = cap;
}

void IndiceFilas::insert(size_t at, const uint8_t *row) {
    assert(at <= n_);
    if (n_ == cap_)
        crecer();
    std::memmove(p_ + at + 1, p_ + at, (n_ - at) * sizeof(void *));
    p_[at] = row;
    ++n_;
}

void IndiceFilas::erase(size_t at) {
    assert(at < n_);
    std::memmove(p_ + at, p_ + at + 1, (n_ - at - 1) * sizeof(void *));
    --n_;
}

void IndiceFilas::liberar() {
    if (cap_ * sizeof(void *) < kChunkBytes)
        std::free(p_);
    else
        ::munmap(p_, cap_ * sizeof(void *));
    p_ = nullptr;
    n_ = cap_ = 0;
}

// ---- the store ------------------------------------------------------------------------

RowStore::~RowStore() { liberarBloques(); }

void RowStore::liberarBloques() {
    for (uint8_t *c : chunks_)
        devolverChunk(c);
    chunks_.clear();
    grandes_.clear();
}

void RowStore::reset(int columns) {
    assert(columns >= 0);
    columns_ = columns;
    lectura_.assign(size_t(columns), Cell());
    rows_.liberar();
    liberarBloques();
    chunks_.shrink_to_fit();
    grandes_.shrink_to_fit();
    chunkPos_ = nullptr;
    chunkLeft_ = 0;
    arenaBytes_ = 0;
}

uint8_t *RowStore::allocate(size_t bytes) {
    if (bytes > chunkLeft_) {
        // A row larger than a quarter chunk gets a block of its own, so big values do not
        // waste the rest of a shared chunk.
        if (bytes > kChunkBytes / 4) {
            grandes_.emplace_back(new uint8_t[bytes]);
            arenaBytes_ += bytes;
            return grandes_.back().get();
        }
        chunks_.reserve(chunks_.size() + 1); // room first: a chunk taken is never lost
        chunks_.push_back(tomarChunk());
        arenaBytes_ += kChunkBytes;
        chunkPos_ = chunks_.back();
        chunkLeft_ = kChunkBytes;
    }
    uint8_t *p = chunkPos_;
    chunkPos_ += bytes;
    chunkLeft_ -= bytes;
    return p;
}

namespace {

#if defined(__GNUC__)
#define EN_LINEA inline __attribute__((always_inline))
#else
#define EN_LINEA inline
#endif

// celdaDeValor, always inlined in the read loop of every open: a call per value there
// costs the open about a twentieth of its time.
EN_LINEA Cell celda(sqlite3_value *v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return Cell::fromInteger(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return Cell::fromReal(sqlite3_value_double(v));
    // The pointer first, then its size, as SQLite asks: the size is of that form.
    case SQLITE_TEXT: {
        const char *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return Cell::fromText(p, sqlite3_value_bytes(v));
    }
    case SQLITE_BLOB: {
        const char *p = static_cast<const char *>(sqlite3_value_blob(v));
        return Cell::fromBlob(p, sqlite3_value_bytes(v));
    }
    default: return Cell::null();
    }
}

} // namespace

Cell celdaDeValor(sqlite3_value *v) { return celda(v); }

namespace {

// Bytes a cell's payload takes in a row block, after its one-byte tag.
inline size_t bytesCarga(const Cell &c) {
    switch (c.type) {
    case CellType::Null: return 0;
    case CellType::Integer: return varintSize(zigzag(c.integer));
    case CellType::Real: return sizeof(double);
    case CellType::Text:
    case CellType::Blob: return varintSize(uint64_t(c.size)) + size_t(c.size);
    }
    return 0;
}

} // namespace

const uint8_t *RowStore::encode(int64_t key, const Cell *cells) {
    size_t bytes = varintSize(zigzag(key)) + size_t(columns_);
    for (int i = 0; i < columns_; ++i)
        bytes += bytesCarga(cells[i]);
    return escribir(bytes, key, cells);
}

const uint8_t *RowStore::escribir(size_t bytes, int64_t key, const Cell *cells) {
    uint8_t *start = allocate(bytes);
    uint8_t *p = putVarint(start, zigzag(key));
    for (int i = 0; i < columns_; ++i) {
        const Cell &c = cells[i];
        *p++ = uint8_t(c.type);
        switch (c.type) {
        case CellType::Null: break;
        case CellType::Integer: p = putVarint(p, zigzag(c.integer)); break;
        case CellType::Real: std::memcpy(p, &c.real, sizeof(double)); p += sizeof(double); break;
        case CellType::Text:
        case CellType::Blob:
            p = putVarint(p, uint64_t(c.size));
            if (c.size > 0) std::memcpy(p, c.data, size_t(c.size));
            p += c.size;
            break;
        }
    }
    assert(size_t(p - start) == bytes);
    return start;
}

// The hot loop of every open: each value is fetched once as SQLite holds it (one call per
// column instead of one for the type and one or two for the payload) and sized on the
// way, so the row is written in a single pass.
void RowStore::appendStatementRow(sqlite3_stmt *stmt, const int *cols, int keyCol) {
    Cell *cells = lectura_.data();
    const int64_t key = keyCol >= 0 ? sqlite3_column_int64(stmt, keyCol) : 0;
    size_t bytes = varintSize(zigzag(key)) + size_t(columns_);
    for (int i = 0; i < columns_; ++i) {
        cells[i] = celda(sqlite3_column_value(stmt, cols[i]));
        bytes += bytesCarga(cells[i]);
    }
    rows_.push_back(escribir(bytes, key, cells));
}

void RowStore::appendRow(int64_t key, const Cell *cells) { rows_.push_back(encode(key, cells)); }

void RowStore::insertRow(int at, int64_t key, const Cell *cells) {
    assert(at >= 0 && at <= rowCount());
    const uint8_t *block = encode(key, cells);
    rows_.insert(size_t(at), block);
}

void RowStore::replaceRow(int at, int64_t key, const Cell *cells) {
    assert(at >= 0 && at < rowCount());
    rows_[size_t(at)] = encode(key, cells);
}

void RowStore::removeRow(int at) {
    assert(at >= 0 && at < rowCount());
    rows_.erase(size_t(at));
}

int64_t RowStore::key(int row) const {
    assert(row >= 0 && row < rowCount());
    uint64_t v;
    getVarint(rows_[size_t(row)], v);
    return unzigzag(v);
}

namespace {

// Decodes the value at p (its tag first) into c; returns the start of the next value.
inline const uint8_t *decodeValue(const uint8_t *p, Cell &c) {
    uint64_t v;
    c = Cell();
    c.type = CellType(*p++);
    switch (c.type) {
    case CellType::Null: break;
    case CellType::Integer: p = getVarint(p, v); c.integer = unzigzag(v); break;
    case CellType::Real: std::memcpy(&c.real, p, sizeof(double)); p += sizeof(double); break;
    case CellType::Text:
    case CellType::Blob:
        p = getVarint(p, v);
        c.data = reinterpret_cast<const char *>(p);
        c.size = int(v);
        p += v;
        break;
    }
    return p;
}

} // namespace

Cell RowStore::cell(int row, int column) const {
    assert(row >= 0 && row < rowCount());
    assert(column >= 0 && column < columns_);
    uint64_t v;
    const uint8_t *p = getVarint(rows_[size_t(row)], v);
    for (int i = 0; i < column; ++i) {
        CellType t = CellType(*p++);
        p = skipValue(p, t);
    }
    Cell c;
    decodeValue(p, c);
    return c;
}

void RowStore::readRow(int row, Cell *cells) const {
    assert(row >= 0 && row < rowCount());
    uint64_t v;
    const uint8_t *p = getVarint(rows_[size_t(row)], v);
    for (int i = 0; i < columns_; ++i)
        p = decodeValue(p, cells[i]);
}

size_t RowStore::memoryUsed() const { return arenaBytes_ + rows_.bytes(); }
