// Encoding and decoding of the compact row blocks described in RowStore.h.
#include "data/RowStore.h"

#include <sqlite3.h>

#include <QDir>
#include <QFile>

#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

RowStore::~RowStore() {
    cerrarArchivo();
    liberarBloques();
}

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
    cerrarArchivo();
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

size_t RowStore::medir(int64_t key, const Cell *cells) const {
    size_t bytes = varintSize(zigzag(key)) + size_t(columns_);
    for (int i = 0; i < columns_; ++i)
        bytes += bytesCarga(cells[i]);
    return bytes;
}

const uint8_t *RowStore::encode(int64_t key, const Cell *cells) {
    const size_t bytes = medir(key, cells);
    return escribir(allocate(bytes), bytes, key, cells);
}

const uint8_t *RowStore::escribir(uint8_t *start, size_t bytes, int64_t key, const Cell *cells) {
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
    (void)bytes;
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
    anexar(bytes, key, cells);
}

void RowStore::appendRow(int64_t key, const Cell *cells) { anexar(medir(key, cells), key, cells); }

void RowStore::insertRow(int at, int64_t key, const Cell *cells) {
    assert(at >= 0 && at <= rowCount());
    materializar();
    const uint8_t *block = encode(key, cells);
    rows_.insert(size_t(at), block);
}

void RowStore::replaceRow(int at, int64_t key, const Cell *cells) {
    assert(at >= 0 && at < rowCount());
    materializar();
    rows_[size_t(at)] = encode(key, cells);
}

void RowStore::removeRow(int at) {
    assert(at >= 0 && at < rowCount());
    materializar();
    rows_.erase(size_t(at));
}

int64_t RowStore::key(int row) const {
    assert(row >= 0 && row < rowCount());
    uint64_t v;
    getVarint(bloque(row), v);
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
    const uint8_t *p = getVarint(bloque(row), v);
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
    const uint8_t *p = getVarint(bloque(row), v);
    for (int i = 0; i < columns_; ++i)
        p = decodeValue(p, cells[i]);
}

size_t RowStore::memoryUsed() const { return arenaBytes_ + rows_.bytes() + (buffer_ ? kChunkBytes : 0); }

// ---- rows past the memory budget --------------------------------------------------------

namespace {

constexpr size_t kPaginaSistema = 4096;
// Pages of the file kept mapped after they were read; the others are let go, so reading
// a whole spilled result (a save) leaves the process no larger than reading a screen.
constexpr size_t kRecientes = 8;

inline size_t redondear(size_t n) { return (n + kPaginaSistema - 1) & ~(kPaginaSistema - 1); }

// How far behind the end of the file the page cache is let go: pages this recent may
// still be under writeback.
constexpr size_t kRetrasoSoltar = 8 * RowStore::kPagina;

} // namespace

void RowStore::setDesborde(size_t memoria, size_t disco, const QString &carpeta) {
    memoriaMax_ = memoria;
    discoMax_ = disco;
    carpeta_ = carpeta;
}

bool RowStore::alTope() const {
    if (fallido_)
        return true;
    if (desbordando_)
        return diskUsed() >= discoMax_;
    const bool conArchivo = discoMax_ > 0 && !sinDesborde_;
    return !conArchivo && memoriaMax_ > 0 && memoryUsed() >= memoriaMax_;
}

const uint8_t *RowStore::bloque(int row) const {
    const size_t r = size_t(row);
    return r < rows_.size() ? rows_[r] : bloquePaginado(r - rows_.size());
}

const uint8_t *RowStore::bloquePaginado(size_t j) const {
    size_t p = ultimaPagina_;
    if (p >= paginas_.size() || j < paginas_[p].primera || j - paginas_[p].primera >= paginas_[p].filas) {
        auto it = std::upper_bound(paginas_.begin(), paginas_.end(), j,
                                   [](size_t v, const Pagina &pg) { return v < pg.primera; });
        p = size_t(it - paginas_.begin()) - 1;
        ultimaPagina_ = p;
        recordarPagina(p);
    }
    const Pagina &pg = paginas_[p];
    if (pg.unica)
        return pg.base;
    const auto *dir = reinterpret_cast<const uint32_t *>(pg.base + pg.bytes);
    return pg.base + dir[-ptrdiff_t(j - pg.primera) - 1];
}

void RowStore::recordarPagina(size_t p) const {
    if (paginas_[p].base == buffer_ || std::find(recientes_.begin(), recientes_.end(), p) != recientes_.end())
        return;
    recientes_.push_back(p);
    if (recientes_.size() > kRecientes) {
        // The bytes stay in the file (and mostly in the page cache): a later read maps
        // them in again, and a cell read earlier still points at the same bytes.
        const Pagina &viejo = paginas_[recientes_.front()];
        ::madvise(const_cast<uint8_t *>(viejo.base), redondear(viejo.bytes), MADV_DONTNEED);
        recientes_.erase(recientes_.begin());
    }
}

void RowStore::fallar(int err) {
    fallido_ = true;
    const QString carpeta = carpeta_.isEmpty() ? QDir::tempPath() : carpeta_;
    fallo_ = QStringLiteral("The rows past the result's memory budget could not be kept in the temporary folder \"%1\": %2")
                 .arg(QDir::toNativeSeparators(carpeta), QString::fromLocal8Bit(std::strerror(err)));
    throw ErrorDesborde(fallo_);
}

void RowStore::abrirArchivo() {
    const QByteArray carpeta = QFile::encodeName(carpeta_.isEmpty() ? QDir::tempPath() : carpeta_);
    // A file without a name, so nothing is left behind whatever ends the process; where
    // the file system cannot make one, a named file unlinked at once.
    int fd = ::open(carpeta.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        QByteArray plantilla = carpeta + "/tarnwick-rows-XXXXXX";
        fd = ::mkostemp(plantilla.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(plantilla.constData());
    }
    if (fd < 0)
        fallar(errno);
    fd_ = fd;
    desbordando_ = true;
}

const uint8_t *RowStore::escribirEnArchivo(const uint8_t *p, size_t bytes) {
    const size_t inicio = finArchivo_;
    size_t hecho = 0;
    while (hecho < bytes) {
        const ssize_t n = ::pwrite(fd_, p + hecho, bytes - hecho, off_t(inicio + hecho));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fallar(n < 0 ? errno : ENOSPC);
        hecho += size_t(n);
    }
    void *m = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd_, off_t(inicio));
    if (m == MAP_FAILED)
        fallar(errno);
    finArchivo_ = inicio + redondear(bytes);
    soltarCache(inicio);
    return static_cast<const uint8_t *>(m);
}

void RowStore::soltarCache(size_t inicio) {
    // The file's pages go to the disk as soon as they are written, and the page cache lets
    // them go a few pages later, once written: a result of gigabytes then passes through
    // a few megabytes of the cache, which the kernel hands back for the next pages,
    // instead of taking fresh memory for every page (and pushing every other file out of
    // the cache). A page read back later comes from the disk; one still dirty, or shown
    // on screen, is simply kept (neither call ever drops data). Both are only advice:
    // tmpfs and file systems without them ignore them.
    ::sync_file_range(fd_, off_t(inicio), off_t(finArchivo_ - inicio), SYNC_FILE_RANGE_WRITE);
    if (finArchivo_ < soltado_ + kRetrasoSoltar + kPagina)
        return;
    const size_t hasta = finArchivo_ - kRetrasoSoltar;
    ::posix_fadvise(fd_, off_t(soltado_), off_t(hasta - soltado_), POSIX_FADV_DONTNEED);
    soltado_ = hasta;
}

void RowStore::cerrarPagina() {
    if (!buffer_ || paginas_.empty() || paginas_.back().base != buffer_)
        return;
    Pagina &pg = paginas_.back();
    // The offsets move down to just past the rows, so the file holds no empty middle.
    const size_t usados = size_t(chunkPos_ - buffer_);
    const size_t dir = size_t(pg.filas) * sizeof(uint32_t);
    const size_t total = redondear(usados + dir);
    std::memmove(buffer_ + total - dir, buffer_ + kPagina - dir, dir);
    std::memset(buffer_ + usados, 0, total - dir - usados);
    pg.bytes = total;
    pg.base = escribirEnArchivo(buffer_, total); // on failure the page stays readable in the buffer
    chunkPos_ = buffer_;
    chunkLeft_ = 0;
}

void RowStore::anexar(size_t bytes, int64_t key, const Cell *cells) {
    if (!desbordando_) {
        const bool conArchivo = discoMax_ > 0 && !sinDesborde_;
        if (!conArchivo || bytes <= chunkLeft_ ||
            memoryUsed() + std::max(bytes, kChunkBytes) <= memoriaMax_) {
            rows_.push_back(escribir(allocate(bytes), bytes, key, cells));
            return;
        }
        if (fallido_)
            throw ErrorDesborde(fallo_);
        abrirArchivo();
    }
    if (fallido_)
        throw ErrorDesborde(fallo_);
    if (bytes > kChunkBytes / 4) {
        // A large row: a page of its own, written from a block of its own.
        cerrarPagina();
        std::unique_ptr<uint8_t[]> bloque(new uint8_t[bytes]);
        escribir(bloque.get(), bytes, key, cells);
        Pagina pg;
        pg.base = escribirEnArchivo(bloque.get(), bytes);
        pg.bytes = bytes;
        pg.primera = filasPaginadas_;
        pg.filas = 1;
        pg.unica = true;
        paginas_.push_back(pg);
        ++filasPaginadas_;
        return;
    }
    const bool abierta = buffer_ && !paginas_.empty() && paginas_.back().base == buffer_;
    if (abierta) {
        const size_t libres = kPagina - size_t(paginas_.back().filas) * sizeof(uint32_t) - size_t(chunkPos_ - buffer_);
        if (bytes + sizeof(uint32_t) > libres)
            cerrarPagina();
    }
    if (!buffer_ || paginas_.empty() || paginas_.back().base != buffer_) {
        if (!buffer_)
            buffer_ = tomarChunk(); // reused for every page: written once, never faulted again
        Pagina pg;
        pg.base = buffer_;
        pg.bytes = kPagina;
        pg.primera = filasPaginadas_;
        paginas_.push_back(pg);
        chunkPos_ = buffer_;
    }
    Pagina &pg = paginas_.back();
    escribir(chunkPos_, bytes, key, cells);
    auto *dir = reinterpret_cast<uint32_t *>(buffer_ + kPagina);
    dir[-ptrdiff_t(pg.filas) - 1] = uint32_t(chunkPos_ - buffer_);
    chunkPos_ += bytes;
    ++pg.filas;
    ++filasPaginadas_;
}

void RowStore::materializar() {
    if (sinDesborde_)
        return;
    sinDesborde_ = true;
    if (!desbordando_)
        return;
    // Edits need a pointer per row: every spilled row gets one, and the page being filled
    // becomes ordinary memory that is never written over.
    for (size_t j = 0; j < filasPaginadas_; ++j)
        rows_.push_back(bloquePaginado(j));
    if (buffer_ && !paginas_.empty() && paginas_.back().base == buffer_)
        paginas_.back().base = nullptr; // not a mapping
    if (buffer_) {
        chunks_.push_back(buffer_);
        arenaBytes_ += kChunkBytes;
        buffer_ = nullptr;
    }
    chunkLeft_ = 0;
    filasPaginadas_ = 0;
    desbordando_ = false;
}

void RowStore::cerrarArchivo() {
    for (const Pagina &pg : paginas_)
        if (pg.base && pg.base != buffer_)
            ::munmap(const_cast<uint8_t *>(pg.base), pg.bytes);
    paginas_.clear();
    recientes_.clear();
    ultimaPagina_ = 0;
    filasPaginadas_ = 0;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    finArchivo_ = 0;
    soltado_ = 0;
    if (buffer_)
        devolverChunk(buffer_);
    buffer_ = nullptr;
    desbordando_ = false;
    fallido_ = false;
    sinDesborde_ = false;
    fallo_.clear();
}
