/*
 * Writes a palette picture as a 4-bit PNG and reads a palette PNG back, with libpng doing the
 * coding. Both directions open a File on the host and hand it to libpng as the io pointer, and the
 * byte callbacks move data through its descriptor. A callback that fails calls png_error, which
 * jumps back to the setjmp point in WritePng or ReadPng; there the libpng structures are freed and
 * the caller gets false or nullopt.
 */
#include "platform/graph/png_image.h"

#include <png.h>

#include <csetjmp>

#include "platform/host/files.h"

namespace platform {

namespace {

// The host file the picture is written to or read from, closed when it goes.
struct File {
  explicit File(int descriptor) : fd(descriptor) {}
  ~File() { host::Close(fd); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  explicit operator bool() const { return fd >= 0; }
  int fd;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t size) {
  int err = 0;
  const int fd = static_cast<File*>(png_get_io_ptr(png))->fd;
  // A short write counts as a failure too. png_error does not return.
  if (host::WriteOn(fd, data, static_cast<int64_t>(size), err) != static_cast<int64_t>(size))
    png_error(png, "write");
}

// Nothing is buffered here. A null flush function would make libpng use its stdio default, which
// takes the io pointer for a FILE*.
void FlushBytes(png_structp) {}

void ReadBytes(png_structp png, png_bytep data, png_size_t size) {
  const int fd = static_cast<File*>(png_get_io_ptr(png))->fd;
  png_size_t got = 0;
  // One read may deliver fewer bytes than asked for, so it repeats until size is reached; end of
  // file before that is an error.
  while (got < size) {
    const int64_t n = host::ReadOn(fd, data + got, static_cast<int64_t>(size - got));
    if (n <= 0) png_error(png, "read");
    got += static_cast<png_size_t>(n);
  }
}

}  // namespace

bool WritePng(const std::string& path, const IndexedImage& image) {
  // Checked before the open, which truncates: a rejected image leaves an existing file untouched.
  // The limit of 16 fits both the 4-bit pixels and the colours array below.
  if (image.width <= 0 || image.height <= 0 || image.palette.empty() || image.palette.size() > 16 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
    return false;
  File file(host::Open(path, host::kOpenWrite | host::kOpenCreate | host::kOpenTruncate));
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  // Four bits a pixel, two pixels a byte, the left one in the high half.
  std::vector<png_byte> row(static_cast<std::size_t>(image.width + 1) / 2);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &file, WriteBytes, FlushBytes);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 4, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[16];
  for (std::size_t i = 0; i < image.palette.size(); ++i)
    colours[i] = {image.palette[i][0], image.palette[i][1], image.palette[i][2]};
  png_set_PLTE(png, info, colours, static_cast<int>(image.palette.size()));
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    // The pixels are ORed in, so the previous row's bits must go first.
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < image.width; ++x) {
      png_byte v = image.At(x, y) & 0x0F;
      // Pixels 3 and 10 at x = 0 and 1 give 0x30 | 0x0A = 0x3A in byte 0.
      row[static_cast<std::size_t>(x / 2)] |= (x % 2) ? v : static_cast<png_byte>(v << 4);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::optional<IndexedImage> ReadPng(const std::string& path) {
  File file(host::Open(path, host::kOpenRead));
  if (!file) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  IndexedImage image;
  std::vector<png_byte> row;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_set_read_fn(png, &file, ReadBytes);
  png_read_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  // Must precede png_read_update_info, so that png_get_rowbytes below reports the unpacked size:
  // 640 bytes for 640 pixels, not 320 at 4 bits.
  png_set_packing(png);  // one byte a pixel, whatever the bit depth
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  png_colorp colours = nullptr;
  int count = 0;
  // colours points into memory libpng owns, so the entries are copied before the structures are
  // destroyed.
  png_get_PLTE(png, info, &colours, &count);
  for (int i = 0; i < count; ++i)
    image.palette.push_back({colours[i].red, colours[i].green, colours[i].blue});
  row.resize(png_get_rowbytes(png, info));
  image.pixels.reserve(static_cast<std::size_t>(image.width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    image.pixels.insert(image.pixels.end(), row.begin(), row.begin() + image.width);
  }
  // Reads on to the closing chunk, so a file cut off after its pixels still gives nullopt.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return image;
}

}  // namespace platform
