#include "converter.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "error_layer.h"
#include "long_string.h"
#include "program_frame.h"

using namespace runtime;

namespace srcpatch {

std::string current_line;
TextChannel source_file;
TextChannel scratch_file;

namespace {

// Which groups of marks a line holds.
struct LineMarks {
  bool end_mark = false;
  bool program_word = false;
  bool heading_mark = false;
};

constexpr std::size_t end_mark_length = 4;
constexpr std::size_t program_word_length = 7;

// The searches below rely on the shape of the marks: every end mark is four
// characters ending in "."; every program word is seven characters beginning
// with "p" or "P", and each heading mark is a program word and one blank.
constexpr bool end_marks_end_in_a_full_stop() {
  for (const auto mark : end_marks) {
    if (mark.size() != end_mark_length || !mark.ends_with('.')) return false;
  }
  return true;
}

constexpr bool heading_marks_are_program_words_and_a_blank() {
  for (std::size_t i = 0; i < program_words.size(); ++i) {
    const auto word = program_words[i];
    if (word.size() != program_word_length ||
        (word.front() != 'p' && word.front() != 'P') ||
        heading_marks[i].substr(0, program_word_length) != word ||
        heading_marks[i].size() != program_word_length + 1 ||
        !heading_marks[i].ends_with(' ')) {
      return false;
    }
  }
  return heading_marks.size() == program_words.size();
}

static_assert(end_marks_end_in_a_full_stop());
static_assert(heading_marks_are_program_words_and_a_blank());

template <std::size_t N>
bool is_one_of(std::string_view text,
               const std::array<std::string_view, N>& marks) {
  return std::find(marks.begin(), marks.end(), text) != marks.end();
}

// Every end mark ends in ".": the line is searched for that byte alone.
bool holds_end_mark(std::string_view line) {
  for (auto dot = line.find('.'); dot != std::string_view::npos;
       dot = line.find('.', dot + 1)) {
    const auto end = dot + 1;
    if (end >= end_mark_length &&
        is_one_of(line.substr(end - end_mark_length, end_mark_length),
                  end_marks)) {
      return true;
    }
  }
  return false;
}

// Every program word that begins with the letter; a heading mark is such a
// word with one blank after it, and ends the search.
void find_program_words(std::string_view line, char letter, LineMarks& marks) {
  for (auto at = line.find(letter);
       at != std::string_view::npos && !marks.heading_mark;
       at = line.find(letter, at + 1)) {
    if (!is_one_of(line.substr(at, program_word_length), program_words)) {
      continue;
    }
    marks.program_word = true;
    marks.heading_mark =
        is_one_of(line.substr(at, program_word_length + 1), heading_marks);
  }
}

// One search along the line for each byte a mark begins or ends with,
// instead of one for each of the nine marks.
LineMarks marks_of(std::string_view line) {
  LineMarks marks;
  marks.end_mark = holds_end_mark(line);
  find_program_words(line, 'p', marks);
  find_program_words(line, 'P', marks);
  return marks;
}

// The texts around a line and the line itself, as its marks call for.
void write_converted_line(const LineMarks& marks, std::string_view line) {
  if (marks.end_mark) {
    write_char(scratch_file, separator);
    write_line_end(scratch_file);
    check_io();
    write_text(scratch_file, pause_statement);
    write_line_end(scratch_file);
    check_io();
  } else if (!marks.program_word) {
    write_line_end(scratch_file);
    check_io();
  }

  write_text(scratch_file, line);
  end_write_statement(scratch_file);
  check_io();

  if (marks.heading_mark) {
    write_line_end(scratch_file);
    check_io();
    write_text(scratch_file, console_directive);
    end_write_statement(scratch_file);
    check_io();
  }
}

// One line of source_file into current_line, and what goes around it.
void convert_line() {
  read_long_string(source_file, current_line);
  skip_line(source_file);
  check_io();
  write_converted_line(marks_of(current_line), current_line);
}

bool source_ended() {
  const bool ended = at_end(source_file);
  check_io();
  return ended;
}

// -------------------------------------------------------------------------
// The line loop on the source's buffer.
//
// Most lines lie whole in the buffer and hold no mark. Such a line is
// written as a line end and its text, and after a line that ended in CR LF
// those are the very bytes of the source from that CR LF on: the loop keeps
// a run of such bytes and writes it at once. A line with a mark is written
// with its texts; a line that goes on past the buffer is carried over the
// read of the next one. A lone CR, the byte 26 and an
// output that hands on every statement go to convert_line, which reads and
// writes as it always does. Every read and every write happens at the same
// point of the output as in convert_line, so the blocks and the flushes, and
// what a failure leaves, are the same.

using SourceBuffer = std::array<std::uint8_t, channel_buffer_size>;

constexpr std::uint8_t end_of_input_byte = 26;
constexpr std::size_t mask_span = 64;

// Bit i of words[i / 64] stands for byte i of the buffer.
struct NotableBytes {
  std::array<std::uint64_t, channel_buffer_size / mask_span> words;
};

#if defined(__SSE2__)
// The bytes the loop looks at, among 64: those below 27 (LF, CR, the byte 26
// and the other control bytes, which are text), "." (every end mark ends
// with it), and "p" and "P" (every program word begins with one).
std::uint64_t notable_in_span(const std::uint8_t* bytes) {
  const __m128i full_stop = _mm_set1_epi8('.');
  const __m128i letter_p = _mm_set1_epi8('p');
  const __m128i lower_case = _mm_set1_epi8(0x20);
  const __m128i highest_control = _mm_set1_epi8(end_of_input_byte);
  std::uint64_t mask = 0;
  for (std::size_t at = 0; at < mask_span; at += sizeof(__m128i)) {
    const __m128i x =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(x, highest_control), x);
    const __m128i letter =
        _mm_cmpeq_epi8(_mm_or_si128(x, lower_case), letter_p);
    const __m128i found = _mm_or_si128(_mm_or_si128(control, letter),
                                       _mm_cmpeq_epi8(x, full_stop));
    mask |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(found))}
            << at;
  }
  return mask;
}
#else
constexpr std::uint64_t byte_ones = 0x0101010101010101;
constexpr std::uint64_t high_bits = byte_ones * 0x80;

// The high bit of each byte of the word that is 0, exactly.
std::uint64_t zero_bytes(std::uint64_t word) {
  const std::uint64_t low = word & ~high_bits;
  return ~((low + ~high_bits) | word) & high_bits;
}

// The same bytes as above, eight at a time: the high bit of each.
std::uint64_t notable_in_word(std::uint64_t word) {
  const std::uint64_t low = word & ~high_bits;
  const std::uint64_t control =
      ~((low + byte_ones * (0x80 - end_of_input_byte - 1)) | word) & high_bits;
  const std::uint64_t letter =
      zero_bytes((word | byte_ones * 0x20) ^ (byte_ones * 'p'));
  return control | letter | zero_bytes(word ^ (byte_ones * '.'));
}

std::uint64_t notable_in_span(const std::uint8_t* bytes) {
  std::uint64_t mask = 0;
  for (std::size_t at = 0; at < mask_span; at += sizeof(std::uint64_t)) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, sizeof word);
    // The eight high bits gathered into the top byte, the first lowest.
    const std::uint64_t packed =
        ((notable_in_word(word) >> 7) * 0x0102040810204080) >> 56;
    mask |= packed << at;
  }
  return mask;
}
#endif

// The notable bytes of the buffer up to the fill.
NotableBytes notable_bytes(const SourceBuffer& bytes, std::uint32_t fill) {
  NotableBytes notable;
  for (std::size_t word = 0; word < notable.words.size(); ++word) {
    const std::size_t first = word * mask_span;
    std::uint64_t mask = notable_in_span(bytes.data() + first);
    if (fill < first + mask_span) {
      mask &= fill <= first ? 0 : ~(~std::uint64_t{0} << (fill - first));
    }
    notable.words[word] = mask;
  }
  return notable;
}

// The notable bytes from the place on.
NotableBytes from_place(NotableBytes notable, std::uint32_t place) {
  for (std::size_t word = 0; word < notable.words.size(); ++word) {
    const std::size_t first = word * mask_span;
    if (place >= first + mask_span) {
      notable.words[word] = 0;
    } else if (place > first) {
      notable.words[word] &= ~std::uint64_t{0} << (place - first);
    }
  }
  return notable;
}

// Hands the place of each notable byte, in order, to visit, until it gives
// true.
template <typename Visit>
void visit_notable_bytes(const NotableBytes& notable, Visit visit) {
  for (std::size_t word = 0; word < notable.words.size(); ++word) {
    for (std::uint64_t mask = notable.words[word]; mask != 0;
         mask &= mask - 1) {
      const auto place = static_cast<std::uint32_t>(
          word * mask_span + static_cast<std::size_t>(std::countr_zero(mask)));
      if (visit(place)) return;
    }
  }
}

std::string_view text_between(const SourceBuffer& bytes, std::uint32_t from,
                              std::uint32_t to) {
  return {reinterpret_cast<const char*>(bytes.data()) + from, to - from};
}

// What the loop has found in the line it is in.
struct LineScan {
  LineMarks marks;
  // The places in the line of its "." and "p" or "P" bytes, for a line
  // carried past the buffer, whose marks are found once it is whole; a line
  // with more of them is searched as a text.
  std::array<std::uint16_t, 8> candidates{};
  std::size_t candidate_count = 0;
};

void note_candidate(LineScan& scan, std::size_t place) {
  if (scan.candidate_count < scan.candidates.size()) {
    scan.candidates[scan.candidate_count] = static_cast<std::uint16_t>(place);
  }
  ++scan.candidate_count;
}

// Source bytes that go to the output as they stand, from start to end; a
// line of the run that ended in CR LF leaves those two bytes after end.
struct Run {
  std::uint32_t start;
  std::uint32_t end;
  bool line_end_follows;
};

void write_run(Run& run) {
  if (run.end > run.start) {
    write_text(scratch_file,
               text_between(source_file.buffer, run.start, run.end));
    check_io();
  }
  run.start = run.end;
}

// The marks a "." or a "p" or "P" at place begins or ends, in a line that
// began at start, of which the bytes up to limit are known; the bytes of a
// mark hold no line end, so those that are known lie in the line. The byte
// next to each is tested first.
void find_mark_at(const std::uint8_t* bytes, std::uint32_t start,
                  std::uint32_t place, std::uint32_t limit, LineMarks& marks) {
  const auto text = [bytes](std::uint32_t from, std::uint32_t length) {
    return std::string_view(reinterpret_cast<const char*>(bytes) + from,
                            length);
  };
  if (bytes[place] == '.') {
    const auto before = bytes[place - (place > start ? 1 : 0)] | 0x20;
    if (before == 'd' && place >= start + end_mark_length - 1 &&
        is_one_of(text(place + 1 - end_mark_length, end_mark_length),
                  end_marks)) {
      marks.end_mark = true;
    }
    return;
  }
  if (place + program_word_length > limit || (bytes[place + 1] | 0x20) != 'r' ||
      !is_one_of(text(place, program_word_length), program_words)) {
    return;
  }
  marks.program_word = true;
  if (place + program_word_length < limit &&
      bytes[place + program_word_length] == ' ') {
    marks.heading_mark = true;
  }
}

// The marks of a whole line from the places of its candidates.
LineMarks marks_of_candidates(std::string_view line, const LineScan& scan) {
  if (scan.candidate_count > scan.candidates.size()) return marks_of(line);
  LineMarks marks;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(line.data());
  for (std::size_t i = 0; i < scan.candidate_count; ++i) {
    find_mark_at(bytes, 0, scan.candidates[i],
                 static_cast<std::uint32_t>(line.size()), marks);
  }
  return marks;
}

// A line held whole in the buffer, from start to its LF.
void finish_line(Run& run, const LineScan& scan, std::uint32_t start,
                 std::uint32_t line_feed) {
  const SourceBuffer& bytes = source_file.buffer;
  const bool crlf = line_feed > start && bytes[line_feed - 1] == '\r';
  const std::uint32_t text_end = crlf ? line_feed - 1 : line_feed;
  if (scan.marks.end_mark || scan.marks.program_word) {
    write_run(run);
    write_converted_line(scan.marks, text_between(bytes, start, text_end));
    run.start = text_end;
  } else if (!run.line_end_follows) {
    write_run(run);
    // An output that hands on every statement never comes here.
    write_text(scratch_file, "\r\n");
    check_io();
    run.start = start;
  }
  run.end = text_end;
  run.line_end_follows = crlf;
}

enum class BufferEnd { used_up, line_goes_on, general_line };

// Converts the lines that end in the buffer, from the position on, and
// leaves the position at the first line it did not convert.
BufferEnd convert_buffered_lines(const NotableBytes& given, LineScan& scan) {
  const SourceBuffer& bytes = source_file.buffer;
  const std::uint32_t fill = source_file.fill;
  std::uint32_t start = source_file.position;
  Run run{start, start, false};
  const NotableBytes notable = from_place(given, start);
  BufferEnd ended = BufferEnd::line_goes_on;
  visit_notable_bytes(notable, [&](std::uint32_t place) {
    const std::uint8_t byte = bytes[place];
    if (byte == '\n') {
      finish_line(run, scan, start, place);
      start = place + 1;
      scan = {};
    } else if (byte == '\r') {
      // A CR that ends the buffer is left out of the carried line.
      if (place + 1 < fill && bytes[place + 1] != '\n') {
        ended = BufferEnd::general_line;
      }
    } else if (byte == end_of_input_byte) {
      ended = BufferEnd::general_line;
    } else if (byte > end_of_input_byte) {
      note_candidate(scan, place - start);
      find_mark_at(bytes.data(), start, place, fill, scan.marks);
    }
    return ended == BufferEnd::general_line;
  });
  write_run(run);
  source_file.position = start;
  if (ended != BufferEnd::general_line && start == fill) {
    ended = BufferEnd::used_up;
  }
  return ended;
}

// Appends the buffer's bytes from the position to the place to
// current_line, leaving out every CR.
void carry_line_text(std::uint32_t to) {
  const auto text = text_between(source_file.buffer, source_file.position, to);
  source_file.position = to;
  const auto kept = current_line.size();
  current_line.append(text);
  current_line.erase(
      std::remove(current_line.begin() + static_cast<std::ptrdiff_t>(kept),
                  current_line.end(), '\r'),
      current_line.end());
}

// Where the line goes on in the buffer just read: the place of the LF or
// the byte 26 that ends it (the fill when none does), whether a CR lies in
// it before its last byte, and its candidates, at their places in the line
// after the carried bytes.
struct LineContinued {
  std::uint32_t end;
  bool stray_cr;
};

LineContinued continue_line(const NotableBytes& notable, std::size_t carried,
                            LineScan& scan) {
  const SourceBuffer& bytes = source_file.buffer;
  const std::uint32_t fill = source_file.fill;
  LineContinued found{fill, false};
  visit_notable_bytes(notable, [&](std::uint32_t place) {
    const std::uint8_t byte = bytes[place];
    if (byte == '\n' || byte == end_of_input_byte) {
      found.end = place;
      return true;
    }
    if (byte > end_of_input_byte) note_candidate(scan, carried + place);
    if (byte == '\r' && place + 1 < fill && bytes[place + 1] != '\n') {
      found.stray_cr = true;
    }
    return false;
  });
  return found;
}

void write_carried_line(const LineScan& scan, std::string_view line) {
  const LineMarks marks = marks_of_candidates(line, scan);
  if (marks.end_mark || marks.program_word) {
    write_converted_line(marks, line);
    return;
  }
  // An output that hands on every statement never comes here.
  write_text(scratch_file, "\r\n");
  check_io();
  write_text(scratch_file, line);
  check_io();
}

// The line from the position goes on past the buffer: it is carried over
// the read, as read_long_string and skip_line read it, and converted once
// its end is found. A line that ends in the next buffer is put together in
// two buffers' room; a longer one, or one with a stray CR or a byte 26, in
// current_line. Leaves in notable the bytes of the buffer it read last.
void convert_carried_line(LineScan scan, NotableBytes& notable) {
  std::array<char, 2 * channel_buffer_size> joined;
  auto carried =
      text_between(source_file.buffer, source_file.position, source_file.fill);
  // The loop over the buffer took every CR but one that ends it.
  if (carried.back() == '\r') carried.remove_suffix(1);
  std::memcpy(joined.data(), carried.data(), carried.size());
  source_file.position = source_file.fill;
  current_line.clear();
  bool in_current_line = false;
  std::size_t length = carried.size();
  for (;;) {
    // The end of input, a byte 26 or a failed read ends the line.
    if (at_end(source_file)) {
      skip_line(source_file);
      check_io();
      break;
    }
    notable = notable_bytes(source_file.buffer, source_file.fill);
    const auto found = continue_line(notable, length, scan);
    // A CR left out before a candidate moves it: the line is searched whole.
    if (found.stray_cr) scan.candidate_count = scan.candidates.size() + 1;
    const SourceBuffer& bytes = source_file.buffer;
    const bool line_feed =
        found.end < source_file.fill && bytes[found.end] == '\n';
    auto rest = text_between(bytes, source_file.position, found.end);
    if (line_feed && !rest.empty() && rest.back() == '\r') {
      rest.remove_suffix(1);
    }
    if (!in_current_line && line_feed && !found.stray_cr &&
        length + rest.size() <= joined.size()) {
      std::memcpy(joined.data() + length, rest.data(), rest.size());
      length += rest.size();
      // What skip_line does with the LF in the buffer.
      source_file.position = found.end + 1;
      write_carried_line(scan, std::string_view(joined.data(), length));
      return;
    }
    if (!in_current_line) {
      current_line.assign(joined.data(), length);
      in_current_line = true;
    }
    carry_line_text(found.end);
    length = current_line.size();
    if (found.end < source_file.fill) {
      skip_line(source_file);
      check_io();
      break;
    }
  }
  if (!in_current_line) current_line.assign(joined.data(), length);
  write_carried_line(scan, current_line);
}

// Every line of source_file, converted.
void convert_lines() {
  bool general_line = false;
  // The notable bytes of the buffer as the carried line left it.
  bool carried = false;
  NotableBytes notable;
  while (!source_ended()) {
    if (general_line || scratch_file.statement_flush) {
      convert_line();
      general_line = false;
      carried = false;
      continue;
    }
    if (!carried) {
      notable = notable_bytes(source_file.buffer, source_file.fill);
    }
    carried = false;
    LineScan scan;
    switch (convert_buffered_lines(notable, scan)) {
      case BufferEnd::used_up: break;
      case BufferEnd::line_goes_on:
        convert_carried_line(scan, notable);
        // Used up, the buffer is read again before the next line.
        carried = source_file.position < source_file.fill;
        break;
      case BufferEnd::general_line: general_line = true; break;
    }
  }
}

// The search pattern's extension, in any letter case, and no longer one:
// a pattern may also match longer extensions through their short names.
bool has_project_extension(std::string_view name) {
  constexpr auto extension = search_pattern.substr(search_pattern.rfind('.'));
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const auto found = name.substr(dot);
  return std::equal(found.begin(), found.end(), extension.begin(),
                    extension.end(), [](char a, char b) {
                      return std::tolower(static_cast<unsigned char>(a)) ==
                             std::tolower(static_cast<unsigned char>(b));
                    });
}

}  // namespace

void convert_project_file(const std::string& name) {
  runtime::bind(source_file, name);
  open_for_reading(source_file);
  check_io();

  // Created only if it does not exist: an "out.txt" already in the folder is
  // not ours, and is never overwritten or deleted.
  runtime::bind(scratch_file, scratch_file_name);
  open_for_writing(scratch_file, CreateMode::create_new);
  check_io();
  // Before a byte is written: the conversion is never more open than its
  // source.
  copy_access(source_file, scratch_file);
  check_io();

  convert_lines();
  // What follows a byte 26 is no text to convert, but it is the user's.
  copy_unread_bytes(source_file, scratch_file);
  end_write_statement(scratch_file);
  check_io();

  close_channel(source_file);
  check_io();
  // The conversion is on the disk before its source is deleted.
  flush_to_disk(scratch_file);
  check_io();
  close_channel(scratch_file);
  check_io();

  delete_file(source_file);
  check_io();

  rename_file(scratch_file, name);
  check_io();
  flush_folder(scratch_file);
  check_io();
}

void convert_folder() {
  FolderSearch search{};
  FolderEntry entry;
  const bool found =
      find_first_entry(search_pattern, search_filter, search, entry) == 0;
  // A folder that cannot be listed is no folder without project files.
  check_io();
  if (!found) end_program(0);
  // The search may list a converted file again under its name.
  std::vector<std::string> converted;
  do {
    if (has_project_extension(entry.name) &&
        std::find(converted.begin(), converted.end(), entry.name) ==
            converted.end()) {
      convert_project_file(entry.name);
      converted.push_back(entry.name);
    }
  } while (find_next_entry(search, entry) == 0);
  check_io();
  close_search(search);
  end_program(0);
}

}  // namespace srcpatch

void run_srcpatch() {
  program_start();
  srcpatch::start_error_layer();
  try {
    // No file opened later takes the place of a closed standard stream,
    // where a report would be written into it.
    guard_standard_streams();
    check_io();
    srcpatch::convert_folder();
  } catch (const srcpatch::RaisedError& raised) {
    srcpatch::report_unhandled_error(*raised.error, raised.location);
  }
}
