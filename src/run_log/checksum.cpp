/*
 * Computes a file's size and SHA-256 sum in one pass: file_facts feeds 64 KiB pieces to an OpenSSL
 * digest, counts their bytes and turns the result into text with hex. error is written only on
 * failure, so callers pass it in empty.
 */
#include "run_log/checksum.hpp"

#include <openssl/evp.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>

namespace {

struct DigestDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// High half first, leading zeros kept: byte 0x0A becomes "0a".
std::string hex(const unsigned char* bytes, unsigned size) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * std::size_t{size});
  for (unsigned k = 0; k < size; ++k) {
    text += digits[bytes[k] >> 4U];
    text += digits[bytes[k] & 0xFU];
  }
  return text;
}

}  // namespace

FileFacts file_facts(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read: " + std::strerror(errno);
    return {};
  }
  const std::unique_ptr<EVP_MD_CTX, DigestDeleter> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    error = path + ": cannot compute its SHA-256 sum";
    return {};
  }
  FileFacts facts;
  std::array<char, 1 << 16> buffer{};
  // The last, short read sets the fail state but still delivers its bytes: 100,000 come as 65,536,
  // then 34,464.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    facts.bytes += got;
    EVP_DigestUpdate(context.get(), buffer.data(), got);
  }
  // Not fail(), which reaching the end sets too.
  if (in.bad()) {
    error = path + ": cannot read: " + std::strerror(errno);
    return {};
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned size = 0;
  EVP_DigestFinal_ex(context.get(), digest.data(), &size);
  facts.sha256 = hex(digest.data(), size);
  return facts;
}
