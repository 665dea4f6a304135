#pragma once
// Reads a fuzz input as the choices a target makes (bytes read as small numbers, 0 once the
// input is used up) followed by the data it feeds, so that every input is a valid run.

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <cstdint>

namespace qzm::fuzz {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, size_t size)
      : data_(reinterpret_cast<const char*>(data)), size_(size) {}

  bool Empty() const { return at_ >= size_; }
  int Byte() { return Empty() ? 0 : static_cast<unsigned char>(data_[at_++]); }
  // The next n bytes (fewer at the end).
  QByteArray Take(size_t n) {
    const size_t k = n < size_ - at_ ? n : size_ - at_;
    QByteArray bytes(data_ + at_, static_cast<qsizetype>(k));
    at_ += k;
    return bytes;
  }
  // A piece whose length is given by the next byte.
  QByteArray Piece() { return Take(static_cast<size_t>(Byte())); }
  QByteArray Rest() { return Take(size_ - at_); }

 private:
  const char* data_;
  size_t size_;
  size_t at_ = 0;
};

// Cuts `bytes` into reads whose lengths come from the bytes themselves (mixed with `seed`), as
// a connection might deliver them; an empty read now and then, as a notification that brought
// nothing.
inline QList<QByteArray> SplitReads(const QByteArray& bytes, int seed) {
  QList<QByteArray> reads;
  qsizetype at = 0;
  while (at < bytes.size()) {
    const int b = static_cast<unsigned char>(bytes[at]) ^ seed;
    if (b % 13 == 0) reads << QByteArray();
    const qsizetype n = 1 + b % 23;
    reads << bytes.mid(at, n);
    at += n;
  }
  return reads;
}

}  // namespace qzm::fuzz
