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

class RowStore {
public:
    explicit RowStore(int columns = 0) { reset(columns); }
    ~RowStore();
    RowStore(const RowStore &) = delete;
    RowStore &operator=(const RowStore &) = delete;

    // Drops every row and frees the arena.
    void reset(int columns);

    int columnCount() const { return columns_; }
    int rowCount() const { return int(rows_.size()); }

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

    // Bytes held by the arena and the row index (what the rows cost).
    size_t memoryUsed() const;

private:
    const uint8_t *encode(int64_t key, const Cell *cells);
    const uint8_t *escribir(size_t bytes, int64_t key, const Cell *cells);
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
};
