#include "platform/dos.hpp"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/machine.hpp"

namespace dravel {

namespace {

constexpr std::uint16_t first_file_handle = 5;  // 0 to 4 are the standard devices
constexpr std::size_t max_open_files = 15;      // FILES=20 less the five standard handles
constexpr std::size_t max_name_length = 127;
constexpr std::uint16_t invalid_function = 1;
constexpr std::uint16_t too_many_open_files = 4;

// A name DOS would look up in the current directory alone: no drive, no path
// separator, no "..".
bool plain_file_name(const std::string& name) {
  if (name.empty() || name.size() > max_name_length) return false;
  if (name.find_first_of("/\\:") != std::string::npos) return false;
  return name != "." && name.find("..") == std::string::npos;
}

bool same_name_ignoring_case(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

}  // namespace

// ---- Memory arena -----------------------------------------------------------

void MemoryArena::reset(std::uint16_t first_segment, std::uint16_t end_segment) {
  first_ = first_segment;
  blocks_.clear();
  blocks_.push_back({std::uint16_t(first_segment + 1), std::uint16_t(end_segment - first_segment - 1), true});
}

std::uint16_t MemoryArena::largest_free() const {
  std::uint16_t largest = 0;
  for (const Block& b : blocks_)
    if (!b.used) largest = std::max(largest, b.paragraphs);
  return largest;
}

std::uint32_t MemoryArena::free_paragraphs() const {
  std::uint32_t total = 0;
  for (const Block& b : blocks_)
    if (!b.used) total += b.paragraphs;
  return total;
}

std::size_t MemoryArena::blocks_in_use() const {
  return std::size_t(std::count_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.used; }));
}

bool MemoryArena::allocate(std::uint16_t paragraphs, std::uint16_t& segment, std::uint16_t& largest) {
  for (std::size_t i = 0; i < blocks_.size(); ++i) {
    Block& b = blocks_[i];
    if (b.used || b.paragraphs < paragraphs) continue;
    segment = b.segment;
    if (b.paragraphs > paragraphs) {
      // The rest stays free behind a control block of its own.
      Block rest{std::uint16_t(b.segment + paragraphs + 1), std::uint16_t(b.paragraphs - paragraphs - 1), false};
      b.paragraphs = paragraphs;
      b.used = true;
      blocks_.insert(blocks_.begin() + std::ptrdiff_t(i) + 1, rest);
    } else {
      b.used = true;
    }
    return true;
  }
  largest = largest_free();
  return false;
}

bool MemoryArena::free(std::uint16_t segment) {
  auto it = std::find_if(blocks_.begin(), blocks_.end(),
                         [segment](const Block& b) { return b.used && b.segment == segment; });
  if (it == blocks_.end() || it == blocks_.begin()) return false;  // the program's own block stays
  it->used = false;
  merge_free();
  return true;
}

bool MemoryArena::resize(std::uint16_t segment, std::uint16_t paragraphs, std::uint16_t& largest) {
  auto it = std::find_if(blocks_.begin(), blocks_.end(),
                         [segment](const Block& b) { return b.used && b.segment == segment; });
  if (it == blocks_.end()) {
    largest = 0;
    return false;
  }
  auto next = it + 1;
  const bool next_free = next != blocks_.end() && !next->used;
  const std::uint32_t room = it->paragraphs + (next_free ? next->paragraphs + 1u : 0u);
  if (paragraphs > room) {
    largest = std::uint16_t(std::min<std::uint32_t>(room, 0xFFFF));
    return false;
  }
  if (next_free) blocks_.erase(next);
  const std::uint32_t rest = room - paragraphs;
  it->paragraphs = paragraphs;
  if (rest > 0) {
    Block freed{std::uint16_t(it->segment + paragraphs + 1), std::uint16_t(rest - 1), false};
    blocks_.insert(it + 1, freed);
  }
  merge_free();
  return true;
}

void MemoryArena::merge_free() {
  for (std::size_t i = 0; i + 1 < blocks_.size();) {
    if (!blocks_[i].used && !blocks_[i + 1].used) {
      blocks_[i].paragraphs = std::uint16_t(blocks_[i].paragraphs + blocks_[i + 1].paragraphs + 1);
      blocks_.erase(blocks_.begin() + std::ptrdiff_t(i) + 1);
    } else {
      ++i;
    }
  }
}

// ---- int 21h ------------------------------------------------------------------

void Dos::reset(const std::filesystem::path& data_directory, std::uint16_t first_segment, std::uint16_t end_segment) {
  data_directory_ = data_directory;
  files_.clear();
  arena_.reset(first_segment, end_segment);
}

std::size_t Dos::open_files() const {
  return std::size_t(std::count_if(files_.begin(), files_.end(), [](const auto& f) { return f != nullptr; }));
}

void Dos::fail(Registers& r, DosError e) {
  r.ax = static_cast<std::uint16_t>(e);
  r.carry = true;
}

void Dos::call(Registers& r) {
  r.carry = false;
  switch (r.ah()) {
    case 0x09: print_string(r); break;
    case 0x3D: open(r); break;
    case 0x3E: close(r); break;
    case 0x3F: read(r); break;
    case 0x42: seek(r); break;
    case 0x48:
      if (!arena_.allocate(r.bx, r.ax, r.bx)) fail(r, DosError::insufficient_memory);
      break;
    case 0x49:
      if (!arena_.free(r.es)) fail(r, DosError::invalid_block);
      break;
    case 0x4A: {
      std::uint16_t largest = 0;
      if (!arena_.resize(r.es, r.bx, largest)) {
        fail(r, largest == 0 ? DosError::invalid_block : DosError::insufficient_memory);
        r.bx = largest;
      }
      break;
    }
    case 0x4C: throw ProgramTerminated{r.al()};
    default: r.ax = invalid_function; r.carry = true;
  }
}

void Dos::print_string(Registers& r) {
  // Up to the '$'; a text without one stops after a whole segment.
  for (std::uint32_t i = 0; i < 0x10000; ++i) {
    const std::uint8_t ch = pc_.memory.read8({r.ds, std::uint16_t(r.dx + i)});
    if (ch == '$') break;
    pc_.bios.teletype(ch);
  }
}

void Dos::open(Registers& r) {
  std::string name;
  for (std::uint16_t i = 0; i <= max_name_length; ++i) {
    const char ch = char(pc_.memory.read8({r.ds, std::uint16_t(r.dx + i)}));
    if (ch == 0) break;
    name += ch;
  }
  if (!plain_file_name(name)) return fail(r, DosError::file_not_found);

  std::error_code error;
  std::filesystem::path path = data_directory_ / name;
  if (!std::filesystem::exists(path, error)) {
    // DOS names are not case-sensitive.
    path.clear();
    for (const auto& entry : std::filesystem::directory_iterator(data_directory_, error))
      if (same_name_ignoring_case(entry.path().filename().string(), name)) path = entry.path();
    if (path.empty()) return fail(r, DosError::file_not_found);
  }
  if (!std::filesystem::is_regular_file(path, error)) return fail(r, DosError::access_denied);

  auto stream = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*stream) return fail(r, DosError::access_denied);

  auto slot = std::find(files_.begin(), files_.end(), nullptr);
  if (slot == files_.end()) {
    if (files_.size() >= max_open_files) {
      r.ax = too_many_open_files;
      r.carry = true;
      return;
    }
    slot = files_.insert(files_.end(), nullptr);
  }
  *slot = std::move(stream);
  r.ax = std::uint16_t(first_file_handle + (slot - files_.begin()));
}

std::ifstream* Dos::file(std::uint16_t handle) {
  if (handle < first_file_handle) return nullptr;
  const std::size_t index = handle - first_file_handle;
  return index < files_.size() ? files_[index].get() : nullptr;
}

void Dos::close(Registers& r) {
  if (!file(r.bx)) return fail(r, DosError::invalid_handle);
  files_[r.bx - first_file_handle].reset();
}

void Dos::read(Registers& r) {
  std::ifstream* f = file(r.bx);
  if (!f) return fail(r, DosError::invalid_handle);
  f->clear();
  const FarPointer to{r.ds, r.dx};
  std::uint16_t count = 0;
  if (std::uint32_t{r.dx} + r.cx <= 0x10000 && to.linear() + r.cx <= ConventionalMemory::size) {
    // Neither the offset nor the address wraps: straight into memory.
    f->read(reinterpret_cast<char*>(pc_.memory.data() + to.linear()), r.cx);
    count = std::uint16_t(f->gcount());
  } else {
    std::vector<char> buffer(r.cx);
    f->read(buffer.data(), std::streamsize(buffer.size()));
    count = std::uint16_t(f->gcount());
    pc_.memory.write_bytes(to, reinterpret_cast<const std::uint8_t*>(buffer.data()), count);
  }
  f->clear();  // a short read leaves the stream usable, as a DOS handle is
  r.ax = count;
}

void Dos::seek(Registers& r) {
  std::ifstream* f = file(r.bx);
  if (!f) return fail(r, DosError::invalid_handle);
  const auto offset = std::int64_t(std::int32_t((std::uint32_t(r.cx) << 16) | r.dx));
  static constexpr std::ios::seekdir origins[] = {std::ios::beg, std::ios::cur, std::ios::end};
  if (r.al() > 2) {
    r.ax = invalid_function;
    r.carry = true;
    return;
  }
  f->clear();
  f->seekg(offset, origins[r.al()]);
  const std::int64_t position = f->tellg();
  if (!*f || position < 0) {
    f->clear();
    r.ax = invalid_function;
    r.carry = true;
    return;
  }
  r.dx = std::uint16_t(std::uint64_t(position) >> 16);
  r.ax = std::uint16_t(position);
}

}  // namespace dravel
