// Compact in-memory rows for result sets and table data.
//
// The SQL result grid and the table grid keep every fetched row in memory, so a row is
// not a vector of variants: each row is one block of bytes in a chunked arena, holding
// the row's key (its rowid, or 0) followed by every value as a one-byte storage class and
// its payload (integers as zig-zag varints, reals as 8 bytes, text and blobs as a varint
// length and the bytes). Reading one value decodes the block from its start, which is
// cheap for the few dozen columns a table has and costs no memory per cell; a reader that
// wants a whole row (an export, the edit buffer, a printed report) reads it with
// readRow() in one pass, since a wide row read cell by cell costs columns² steps.
//
// Rows can be appended, inserted, replaced and removed; a replaced or removed row's old
// block stays in the arena until reset(), which is what a grid that edits a few rows of
// a large result wants.
//
// The arena's chunks and the row index come straight from the kernel in 2 MiB pieces,
// aligned and advised as transparent huge pages and filled in one call, so a million
// rows cost about sixty page faults instead of thirty thousand (the first open of a
// large result, in a fresh process, used to pay for its fresh memory twice over); chunks
// given back are kept for the next open up to a small reserve (docs/ARCHITECTURE.md).
//
// A store may be given a memory budget and a temporary folder (setDesborde): rows past
// the budget go on to a file in that folder that no other process can see (unlinked at
// once), written a page of rows at a time from one reused chunk, and are read back
// through a read-only mapping of the file. A page holds its rows from its start and
// their offsets from its end, so those rows need no memory per row; only pages read
// lately stay resident. A spilled store keeps its cells' bytes valid for as long as an
// in-memory one does, except those of the page still being filled: they move to the
// file when the next page starts (an append), as rows of a result being read.
#pragma once

#include <QString>
#include <QByteArray>
#include <cstdint>
#include <memory>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

enum class CellType : uint8_t { Null = 0, Integer = 1, Real = 2, Text = 3, Blob = 4 };

// One value as stored: the storage class SQLite gave it and the payload. Text and blob
// data point into the store and stay valid until the row is replaced or the store reset.
struct Cell {
    CellType type = CellType::Null;
    int64_t integer = 0;
    double real = 0.0;
    const char *data = nullptr;
    int size = 0;

    bool isNull() const { return type == CellType::Null; }
    // The value as SQLite would give it as text; NULL gives the empty text.
    QString toString() const;
    QByteArray toUtf8() const;

    static Cell null() { return Cell{}; }
    static Cell fromInteger(int64_t v) { Cell c; c.type = CellType::Integer; c.integer = v; return c; }
    static Cell fromReal(double v) { Cell c; c.type = CellType::Real; c.real = v; return c; }
    // The bytes must outlive the Cell (until it is stored).
    static Cell fromText(const char *p, int n) { Cell c; c.type = CellType::Text; c.data = p; c.size = n; return c; }
    static Cell fromBlob(const char *p, int n) { Cell c; c.type = CellType::Blob; c.data = p; c.size = n; return c; }
};

// A value as SQLite hands it over (from sqlite3_column_value, say): text and blob data
// point into SQLite's buffers, valid until its statement moves on.
Cell celdaDeValor(sqlite3_value *v);

// SQLite's own text form of a real ("%!.15g": 1.0, 0.1, 1e+20).
QString textoReal(double v);

// The row index: one pointer per row, in row order. Once it outgrows a chunk it lives in
// huge pages too, and grows by doubling into a new mapping.
class IndiceFilas {
public:
    IndiceFilas() = default;
    ~IndiceFilas() { liberar(); }
    IndiceFilas(const IndiceFilas &) = delete;
    IndiceFilas &operator=(const IndiceFilas &) = delete;

    size_t size() const { return n_; }
    size_t bytes() const { return cap_ * sizeof(void *); }
    const uint8_t *operator[](size_t i) const { return p_[i]; }
    const uint8_t *&operator[](size_t i) { return p_[i]; }
    void push_back(const uint8_t *row) {
        if (n_ == cap_) crecer();
        p_[n_++] = row;
    }
    void insert(size_t at, const uint8_t *row);
    void erase(size_t at);
    // Drops every entry and gives the memory back.
    void liberar();

private:
    void crecer();

    const uint8_t **p_ = nullptr;
    size_t n_ = 0;
    size_t cap_ = 0;
};

// The temporary file a store writes its rows to could not be made or could not grow:
// the text names the folder and the system's reason.
class ErrorDesborde : public std::exception {
public:
    explicit ErrorDesborde(QString text) : text_(std::move(text)), utf8_(text_.toUtf8()) {}
    const QString &texto() const noexcept { return text_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
};

class RowStore {
public:
    explicit RowStore(int columns = 0) { reset(columns); }
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    // Drops every row and frees the arena.
    void reset(int columns);

    int columnCount() const { return columns_; }
    int rowCount() const { return int(rows_.size() + filasPaginadas_); }

    // Rows past `memoria` bytes (memoryUsed) go to a temporary file in `carpeta`, which
    // may grow to `disco` bytes (diskUsed). disco == 0: rows stay in memory. Kept by
    // reset(); applies to rows appended afterwards. Making or growing the file can throw
    // ErrorDesborde; the store then keeps every row it had and takes no more.
    void setDesborde(size_t memoria, size_t disco, const QString &carpeta);
    // True once another row would pass the budget with no file to spill to, or the file
    // has reached its limit (no ceiling when neither is set).
    bool alTope() const;
    // Bytes of rows in the temporary file (0 when nothing spilled).
    size_t diskUsed() const { return finArchivo_ + (buffer_ ? kPagina : 0); }
    static constexpr size_t kPagina = size_t(2) << 20;

    // Stores a row made of `columns` cells (cells[0..columns-1]) with its key.
    // insertRow puts it before position `at` (at == rowCount() appends).
    void appendRow(int64_t key, const Cell *cells);
    void insertRow(int at, int64_t key, const Cell *cells);
    void replaceRow(int at, int64_t key, const Cell *cells);
    void removeRow(int at);
    // Appends the statement's current row: the value of column cols[i] for each of the
    // store's columns and, as the key, column keyCol (0 when keyCol < 0).
    void appendStatementRow(sqlite3_stmt *stmt, const int *cols, int keyCol);

    Cell cell(int row, int column) const;
    int64_t key(int row) const;
    // Every cell of the row, in one pass: cells[0..columnCount()-1] are overwritten.
    void readRow(int row, Cell *cells) const;

    // Bytes held in memory by the arena and the row index (what the rows cost).
    size_t memoryUsed() const;

private:
    // A run of rows in the file: `filas` rows, the first being row `primera` of the
    // spilled ones. A page of one large row holds just its block.
    struct Pagina {
        const uint8_t *base = nullptr;
        size_t bytes = 0;
        size_t primera = 0;
        uint32_t filas = 0;
        bool unica = false;
    };
    const uint8_t *bloque(int row) const;
    const uint8_t *bloquePaginado(size_t j) const;
    uint8_t *allocateArchivo(size_t bytes);
    void abrirArchivo();
    void cerrarPagina();
    const uint8_t *escribirEnArchivo(const uint8_t *p, size_t bytes);
    // Starts the writeback of the bytes written from `inicio` on, and lets the page cache
    // go of those written some pages before.
    void soltarCache(size_t inicio);
    void materializar();
    [[noreturn]] void fallar(int err);
    void cerrarArchivo();
    void recordarPagina(size_t p) const;

    const uint8_t *encode(int64_t key, const Cell *cells);
    size_t medir(int64_t key, const Cell *cells) const;
    const uint8_t *escribir(uint8_t *start, size_t bytes, int64_t key, const Cell *cells);
    void anexar(size_t bytes, int64_t key, const Cell *cells);
    uint8_t *allocate(size_t bytes);

    void liberarBloques();

    int columns_ = 0;
    std::vector<Cell> lectura_; // one row read from a statement, before it is written
    IndiceFilas rows_;
    std::vector<uint8_t *> chunks_;                   // kChunk bytes each, from the kernel
    std::vector<std::unique_ptr<uint8_t[]>> grandes_; // rows too large to share a chunk
    uint8_t *chunkPos_ = nullptr;
    size_t chunkLeft_ = 0;
    size_t arenaBytes_ = 0;

    // Spilling (see setDesborde).
    size_t memoriaMax_ = 0;
    size_t discoMax_ = 0;
    QString carpeta_;
    bool desbordando_ = false;     // appends go to the file
    bool fallido_ = false;         // the file failed: no more rows
    bool sinDesborde_ = false;     // rows were edited: everything stays in memory
    QString fallo_;                // why the file failed
    int fd_ = -1;
    size_t finArchivo_ = 0;        // bytes written
    size_t soltado_ = 0;           // bytes let go from the page cache (see escribirEnArchivo)
    std::vector<Pagina> paginas_;
    size_t filasPaginadas_ = 0;    // rows held in pages (after the in-memory ones)
    uint8_t *buffer_ = nullptr;    // the page being filled, a chunk of its own
    mutable size_t ultimaPagina_ = 0;
    mutable std::vector<size_t> recientes_; // pages read lately, resident
};
