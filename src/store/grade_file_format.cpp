// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/grade_file_format.h"

#include <zlib.h>

#include <cerrno>
#include <ctime>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>

#include "base/cp437.h"
#include "base/error.h"
#include "base/file_read.h"
#include "base/fileio.h"
#include "base/local_time.h"

namespace zeva::store {

// The whole document as read, members in the file's order, so that a write
// gives every member back where it stood.
struct GradeFileDocument {
  // WriteGradeFile changes a copy of this tree, so members that ReadDocument never looks at are
  // still written back.
  nlohmann::ordered_json Root;
  bool Indented = false;      // the file had line breaks: written indented
  bool FinalNewline = false;  // the file ended with a line break
};

namespace {

using Json = nlohmann::ordered_json;

// Deeper nesting than any grade file has is refused while it is read, so
// that neither the reader nor the writer recurses without bound.
constexpr int kMaxDepth = 64;

// A reason the file cannot be read, thrown inside the reader.
struct Damaged {
  std::string Why;  // UTF-8
};

// A file of a revision that is not read.
struct OtherRevision {
  int Revision;
};

// The literals and the names from the JSON are UTF-8, while the messages handed to the caller are
// CP437, so each message passes through here once it is put together.
std::string Cp(std::string_view utf8) { return base::Utf8ToCp437(utf8); }

std::string DamagedWords(std::string_view why) {
  return Cp(std::string("Die Notendatei ist beschädigt: ").append(why));
}

// ---- gzip -------------------------------------------------------------

struct Inflater {
  z_stream z{};
  // Set only after inflateInit2 has succeeded, so the destructor frees the zlib state on every way
  // out of Gunzip and never ends a stream that was not begun.
  bool open = false;
  ~Inflater() {
    if (open) inflateEnd(&z);
  }
};

// Unpacks a gzip stream (one member or several, as gzip allows), at most
// kMaxGradeFileBytes. Nothing and why (UTF-8) when it is damaged, nothing
// and tooLarge when it is larger.
std::optional<std::string> Gunzip(std::string_view in, std::string& why, bool& tooLarge) {
  Inflater inf;
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of the zlib
  // wrapper; Gzip uses the same value for writing.
  if (inflateInit2(&inf.z, 16 + MAX_WBITS) != Z_OK) {
    why = "gzip konnte nicht begonnen werden";
    return std::nullopt;
  }
  inf.open = true;
  inf.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  // The cast loses nothing, because ReadGradeFile refuses longer input before it calls Gunzip.
  inf.z.avail_in = static_cast<uInt>(in.size());
  std::string out;
  static constexpr size_t kChunk = 1 << 16;
  std::vector<char> chunk(kChunk);
  char* const buffer = chunk.data();
  for (;;) {
    inf.z.next_out = reinterpret_cast<Bytef*>(buffer);
    inf.z.avail_out = kChunk;
    const int r = inflate(&inf.z, Z_NO_FLUSH);
    const size_t got = kChunk - inf.z.avail_out;
    // Tested before the append, so out never grows past the limit and the subtraction cannot wrap
    // below zero. This stops a small file that unpacks to a huge one after at most one chunk too
    // many.
    if (got > kMaxGradeFileBytes - out.size()) {
      tooLarge = true;
      return std::nullopt;
    }
    out.append(buffer, got);
    if (r == Z_STREAM_END) {
      if (inf.z.avail_in == 0) return out;
      const auto* next = inf.z.next_in;
      // Input left after the end of a member must start with the two gzip magic bytes.
      // inflateReset keeps next_in and avail_in, so the next round goes on with the following
      // member and appends to the same out.
      if (inf.z.avail_in >= 2 && next[0] == 0x1f && next[1] == 0x8b) {
        inflateReset(&inf.z);
        continue;
      }
      why = "nach den gzip-Daten folgt noch etwas";
      return std::nullopt;
    }
    if (r == Z_OK || r == Z_BUF_ERROR) {
      // All input is used and inflate still left room in the buffer, so it has nothing more to
      // give although the stream has not ended. With a full buffer there may be output pending,
      // and the loop must go round again.
      if (inf.z.avail_in == 0 && inf.z.avail_out != 0) {
        why = "die gzip-Daten brechen ab";
        return std::nullopt;
      }
      // No output and no progress possible while input remains: without this exit the loop would
      // repeat the same call forever.
      if (got == 0 && r == Z_BUF_ERROR) {
        why = "die gzip-Daten sind fehlerhaft";
        return std::nullopt;
      }
      continue;
    }
    why = "die gzip-Daten sind fehlerhaft";
    return std::nullopt;
  }
}

std::string Gzip(std::string_view in) {
  z_stream z{};
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::bad_alloc();
  // deflateBound gives the largest size the packed data can have, so one deflate call with
  // Z_FINISH is enough and no loop is needed; the string is then cut to the bytes really written.
  std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&z, Z_FINISH);
  out.resize(out.size() - z.avail_out);
  deflateEnd(&z);
  // Checked only after deflateEnd, so the zlib state is freed in the failing case too.
  if (r != Z_STREAM_END) throw std::bad_alloc();
  return out;
}

// ---- the members ------------------------------------------------------

const Json* Member(const Json& obj, const char* key) {
  const auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::string Path(const std::string& where, const char* key) {
  return where.empty() ? std::string(key) : where + "." + key;
}

// Counts from 1 for the reader of the message: index 1 of "lerngruppen" at the top gives
// "lerngruppen[2]", and Path then makes "lerngruppen[2].id" of it.
std::string Indexed(const std::string& where, const char* key, size_t i) {
  return Path(where, key) + "[" + std::to_string(i + 1) + "]";
}

std::optional<int64_t> OptionalId(const Json& obj, const char* key, const std::string& where) {
  const Json* m = Member(obj, key);
  if (!m || m->is_null()) return std::nullopt;
  // The unsigned case must come first: the library also answers is_number_integer with true for
  // unsigned numbers, and a value above the int64_t maximum would turn negative if read as signed.
  // A number with a fraction or exponent, such as 5.0, reaches the last line and is refused.
  if (m->is_number_unsigned()) {
    if (m->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      throw Damaged{Path(where, key) + " ist zu groß"};
    return static_cast<int64_t>(m->get<uint64_t>());
  }
  if (m->is_number_integer()) return m->get<int64_t>();
  throw Damaged{Path(where, key) + " ist keine ganze Zahl"};
}

int64_t RequiredId(const Json& obj, const char* key, const std::string& where) {
  const auto v = OptionalId(obj, key, where);
  if (!v) throw Damaged{Path(where, key) + " fehlt"};
  return *v;
}

// A missing or null ID becomes 0 and can then not be told from a 0 in the file, so this serves
// only members the reader can do without.
int64_t IdOrZero(const Json& obj, const char* key, const std::string& where) {
  return OptionalId(obj, key, where).value_or(0);
}

std::optional<int> OptionalInt(const Json& obj, const char* key, const std::string& where) {
  const auto v = OptionalId(obj, key, where);
  if (!v) return std::nullopt;
  // OptionalId has ensured an int64_t; this narrows it to int, so 3000000000 is refused rather
  // than cut off.
  if (*v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max())
    throw Damaged{Path(where, key) + " ist zu groß"};
  return static_cast<int>(*v);
}

int RequiredInt(const Json& obj, const char* key, const std::string& where) {
  const auto v = OptionalInt(obj, key, where);
  if (!v) throw Damaged{Path(where, key) + " fehlt"};
  return *v;
}

std::string Text(const Json& obj, const char* key, const std::string& where) {
  const Json* m = Member(obj, key);
  if (!m || m->is_null()) return {};
  if (!m->is_string()) throw Damaged{Path(where, key) + " ist kein Text"};
  return m->get<std::string>();
}

// The objects of an array member; a missing or null member is none.
std::vector<const Json*> Objects(const Json& obj, const char* key, const std::string& where) {
  std::vector<const Json*> out;
  const Json* m = Member(obj, key);
  if (!m || m->is_null()) return out;
  if (!m->is_array()) throw Damaged{Path(where, key) + " ist keine Liste"};
  for (size_t i = 0; i < m->size(); ++i) {
    const Json& e = (*m)[i];
    // A wrong element is refused, not skipped, so position i in the returned list is also position
    // i in the JSON array. WriteGradeFile relies on this when it uses the positions of the read
    // vectors as indexes into the tree.
    if (!e.is_object()) throw Damaged{Indexed(where, key, i) + " ist kein Objekt"};
    out.push_back(&e);
  }
  return out;
}

std::vector<int64_t> Ids(const Json& obj, const char* key, const std::string& where) {
  std::vector<int64_t> out;
  const Json* m = Member(obj, key);
  if (!m || m->is_null()) return out;
  if (!m->is_array()) throw Damaged{Path(where, key) + " ist keine Liste"};
  for (size_t i = 0; i < m->size(); ++i) {
    const Json& e = (*m)[i];
    // The same split as in OptionalId: unsigned numbers are checked against the int64_t maximum,
    // negative ones are taken as they are. A null in the list is no ID and is refused, although a
    // null in place of the whole list is accepted.
    if (e.is_number_unsigned() &&
        e.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      out.push_back(static_cast<int64_t>(e.get<uint64_t>()));
    else if (e.is_number_integer() && !e.is_number_unsigned())
      out.push_back(e.get<int64_t>());
    else
      throw Damaged{Indexed(where, key, i) + " ist keine ID"};
  }
  return out;
}

std::string ShortOf(const Json& obj, const std::string& where) {
  std::string s = Text(obj, "kuerzelAnzeige", where);
  // The fallback also applies when the display form is present but empty.
  return s.empty() ? Text(obj, "kuerzel", where) : s;
}

GradeFilePart ReadPart(const Json& o, const std::string& where) {
  GradeFilePart p;
  // Required, since a change names the part by this ID.
  p.Id = RequiredId(o, "id", where);
  p.KindId = IdOrZero(o, "artID", where);
  p.Date = Text(o, "datum", where);
  p.Remark = Text(o, "bemerkung", where);
  p.Note = Text(o, "note", where);
  return p;
}

GradeFileResult ReadResult(const Json& o, const std::string& where) {
  GradeFileResult r;
  r.Id = IdOrZero(o, "id", where);
  r.GroupId = RequiredId(o, "lerngruppenID", where);
  r.Note = Text(o, "note", where);
  r.NoteStamp = Text(o, "tsNote", where);
  r.QuarterNote = Text(o, "noteQuartal", where);
  r.QuarterNoteStamp = Text(o, "tsNoteQuartal", where);
  r.Absences = OptionalInt(o, "fehlstundenFach", where);
  r.UnexcusedAbsences = OptionalInt(o, "fehlstundenUnentschuldigtFach", where);
  r.Remarks = Text(o, "fachbezogeneBemerkungen", where);
  std::set<int64_t> ids;
  const auto parts = Objects(o, "teilleistungen", where);
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string at = Indexed(where, "teilleistungen", i);
    r.Parts.push_back(ReadPart(*parts[i], at));
    // IDs need to be unique within one result only; the same part ID may appear under another
    // result. WriteGradeFile sets the grade of every part whose ID matches, so a double ID would
    // change two entries at once.
    if (!ids.insert(r.Parts.back().Id).second)
      throw Damaged{at + ": die ID " + std::to_string(r.Parts.back().Id) + " steht doppelt"};
  }
  return r;
}

GradeFileStudent ReadStudent(const Json& o, const std::string& where) {
  GradeFileStudent s;
  s.Id = RequiredId(o, "id", where);
  s.LastName = Text(o, "nachname", where);
  s.FirstName = Text(o, "vorname", where);
  s.Sex = Text(o, "geschlecht", where);
  s.ClassId = IdOrZero(o, "klasseID", where);
  s.YearGroupId = IdOrZero(o, "jahrgangID", where);
  std::set<int64_t> groups;
  const auto results = Objects(o, "leistungsdaten", where);
  for (size_t i = 0; i < results.size(); ++i) {
    const std::string at = Indexed(where, "leistungsdaten", i);
    s.Results.push_back(ReadResult(*results[i], at));
    // At most one result for each group and student, because WriteGradeFile takes the first result
    // whose group matches and would never reach a second one.
    if (!groups.insert(s.Results.back().GroupId).second)
      throw Damaged{at + ": die Lerngruppe " + std::to_string(s.Results.back().GroupId) + " steht doppelt"};
  }
  return s;
}

GradeFileGroup ReadGroup(const Json& o, const std::string& where, int revision) {
  GradeFileGroup g;
  g.Id = RequiredId(o, "id", where);
  g.SchoolId = IdOrZero(o, "kID", where);
  g.SubjectId = IdOrZero(o, "fachID", where);
  g.CourseKindId = OptionalId(o, "kursartID", where);
  g.Name = Text(o, "bezeichnung", where);
  g.CourseKind = Text(o, "kursartKuerzel", where);
  // The teachers' member was renamed with revision 2; a file that holds the
  // other name is read by it as well.
  const char* own = revision >= 2 ? "idsLehrer" : "lehrerID";
  const char* other = revision >= 2 ? "lehrerID" : "idsLehrer";
  // Presence decides, not content: if the revision's own member is there but null or empty, the
  // list stays empty and the other name is not tried.
  g.TeacherIds = Member(o, own) ? Ids(o, own, where) : Ids(o, other, where);
  g.WeeklyHours = OptionalInt(o, "wochenstunden", where).value_or(0);
  return g;
}

// Reads the JSON text; refuses a member named twice in one object (the
// second would be lost on the way back) and nesting beyond kMaxDepth.
Json ParseJson(const std::string& text) {
  // One set of names for each object that is open at the moment, the innermost last. The same name
  // in a nested or neighbouring object is therefore allowed, while {"id":1,"id":2} is refused.
  std::vector<std::set<std::string>> keys;
  Json::parser_callback_t watch = [&keys](int depth, Json::parse_event_t event, Json& parsed) {
    // Damaged is not one of the library's exceptions, so it passes the two handlers below and
    // reaches ReadGradeFile with its own reason.
    if (depth > kMaxDepth) throw Damaged{"zu tief verschachtelt"};
    switch (event) {
      case Json::parse_event_t::object_start:
        keys.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!keys.empty()) keys.pop_back();
        break;
      case Json::parse_event_t::key: {
        const std::string& key = parsed.get_ref<const std::string&>();
        if (!keys.empty() && !keys.back().insert(key).second)
          throw Damaged{"das Feld \"" + key + "\" steht in einem Objekt doppelt"};
        break;
      }
      default:
        break;
    }
    return true;
  };
  try {
    return Json::parse(text, watch);
  } catch (const Json::parse_error& e) {
    throw Damaged{"kein gültiges JSON (bei Byte " + std::to_string(e.byte) + ")"};
  } catch (const Json::out_of_range&) {
    // A number beyond what a double holds ("1e999").
    throw Damaged{"eine Zahl ist zu groß"};
  }
}

GradeFile ReadDocument(const std::string& text) {
  GradeFile f;
  auto doc = std::make_shared<GradeFileDocument>();
  doc->Root = ParseJson(text);
  // A single line break at the very end does not count as indentation: "{...}\n" is written back
  // on one line, with FinalNewline restoring the break.
  doc->Indented = text.find('\n') != std::string::npos && text.find('\n') + 1 < text.size();
  doc->FinalNewline = !text.empty() && text.back() == '\n';
  const Json& root = doc->Root;
  if (!root.is_object()) throw Damaged{"sie ist kein JSON-Objekt"};
  const std::string top;
  if (!Member(root, "enmRevision")) throw Damaged{"enmRevision fehlt"};
  f.Revision = RequiredInt(root, "enmRevision", top);
  // Tested before the other members are read, so a file of another revision is reported as such
  // and not as damaged because its members differ.
  if (f.Revision < kGradeFileOldestRevision || f.Revision > kGradeFileNewestRevision)
    throw OtherRevision{f.Revision};
  f.SchoolNumber = IdOrZero(root, "schulnummer", top);
  f.SchoolYear = RequiredInt(root, "schuljahr", top);
  f.Sections = OptionalInt(root, "anzahlAbschnitte", top).value_or(0);
  f.CurrentSection = RequiredInt(root, "aktuellerAbschnitt", top);
  // Stays empty if the file names no teacher; TeachersGroups then takes all groups.
  f.TeacherId = OptionalId(root, "lehrerID", top);
  f.SchoolForm = Text(root, "schulform", top);

  const auto notes = Objects(root, "noten", top);
  for (size_t i = 0; i < notes.size(); ++i) {
    const std::string at = Indexed(top, "noten", i);
    GradeFileNote n;
    n.Id = IdOrZero(*notes[i], "id", at);
    n.Short = Text(*notes[i], "kuerzel", at);
    n.Points = OptionalInt(*notes[i], "notenpunkte", at);
    n.Text = Text(*notes[i], "text", at);
    f.Notes.push_back(std::move(n));
  }
  const auto teachers = Objects(root, "lehrer", top);
  for (size_t i = 0; i < teachers.size(); ++i) {
    const std::string at = Indexed(top, "lehrer", i);
    GradeFileTeacher t;
    t.Id = RequiredId(*teachers[i], "id", at);
    t.Short = Text(*teachers[i], "kuerzel", at);
    t.LastName = Text(*teachers[i], "nachname", at);
    t.FirstName = Text(*teachers[i], "vorname", at);
    f.Teachers.push_back(std::move(t));
  }
  const auto subjects = Objects(root, "faecher", top);
  for (size_t i = 0; i < subjects.size(); ++i) {
    const std::string at = Indexed(top, "faecher", i);
    GradeFileSubject s;
    s.Id = RequiredId(*subjects[i], "id", at);
    s.Short = ShortOf(*subjects[i], at);
    s.Name = Text(*subjects[i], "bezeichnung", at);
    f.Subjects.push_back(std::move(s));
  }
  const auto years = Objects(root, "jahrgaenge", top);
  for (size_t i = 0; i < years.size(); ++i) {
    const std::string at = Indexed(top, "jahrgaenge", i);
    GradeFileYearGroup y;
    y.Id = IdOrZero(*years[i], "id", at);
    y.Short = ShortOf(*years[i], at);
    f.YearGroups.push_back(std::move(y));
  }
  const auto classes = Objects(root, "klassen", top);
  for (size_t i = 0; i < classes.size(); ++i) {
    const std::string at = Indexed(top, "klassen", i);
    GradeFileClass c;
    c.Id = RequiredId(*classes[i], "id", at);
    c.Short = ShortOf(*classes[i], at);
    f.Classes.push_back(std::move(c));
  }
  const auto kinds = Objects(root, "teilleistungsarten", top);
  for (size_t i = 0; i < kinds.size(); ++i) {
    const std::string at = Indexed(top, "teilleistungsarten", i);
    GradeFilePartKind k;
    k.Id = IdOrZero(*kinds[i], "id", at);
    k.Name = Text(*kinds[i], "bezeichnung", at);
    f.PartKinds.push_back(std::move(k));
  }
  std::set<int64_t> groupIds;
  const auto groups = Objects(root, "lerngruppen", top);
  for (size_t i = 0; i < groups.size(); ++i) {
    const std::string at = Indexed(top, "lerngruppen", i);
    f.Groups.push_back(ReadGroup(*groups[i], at, f.Revision));
    // FindGroup returns the first match, so a second group with the same ID could never be
    // reached.
    if (!groupIds.insert(f.Groups.back().Id).second)
      throw Damaged{at + ": die ID " + std::to_string(f.Groups.back().Id) + " steht doppelt"};
  }
  std::set<int64_t> studentIds;
  const auto students = Objects(root, "schueler", top);
  for (size_t i = 0; i < students.size(); ++i) {
    const std::string at = Indexed(top, "schueler", i);
    // Students keep the order of the JSON array; WriteGradeFile uses the position found here as
    // the index into "schueler".
    f.Students.push_back(ReadStudent(*students[i], at));
    if (!studentIds.insert(f.Students.back().Id).second)
      throw Damaged{at + ": die ID " + std::to_string(f.Students.back().Id) + " steht doppelt"};
  }
  // Moves only the pointer, so the tree stays where it is. The GradeFile needs it for writing;
  // without it WriteGradeFile refuses.
  f.Document = std::move(doc);
  return f;
}

// ---- writing ----------------------------------------------------------

std::string NameOf(const GradeFileStudent& s) {
  std::string name = s.LastName;
  if (!s.FirstName.empty()) name.append(", ").append(s.FirstName);
  return name;
}

// Words for messages, never empty: the group's own name, else the name of its subject, else
// "Lerngruppe" with the ID.
std::string GroupWords(const GradeFile& f, const GradeFileGroup& g) {
  std::string words = g.Name;
  if (const GradeFileSubject* s = f.FindSubject(g.SubjectId); s && words.empty()) words = s->Name;
  return words.empty() ? "Lerngruppe " + std::to_string(g.Id) : words;
}

bool SameText(const Json& obj, const char* key, const std::string& value) {
  const Json* m = Member(obj, key);
  // A missing or null member is never the same, not even as an empty text, so a value for it is
  // written and stamped.
  return m && m->is_string() && m->get_ref<const std::string&>() == value;
}

bool SameInt(const Json& obj, const char* key, int value) {
  const Json* m = Member(obj, key);
  return m && m->is_number_integer() && m->get<int64_t>() == value;
}

}  // namespace

bool LooksGzipped(std::string_view bytes) {
  // Compared as unsigned char because a plain char may be signed, and 0x8b would then be negative
  // and never match.
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f &&
         static_cast<unsigned char>(bytes[1]) == 0x8b;
}

GradeFileRead ReadGradeFile(std::string_view bytes) {
  GradeFileRead read;
  // Limits the bytes as they came; Gunzip applies the same limit again to the unpacked text.
  if (bytes.size() > kMaxGradeFileBytes) {
    read.Error = Cp("Die Notendatei ist größer als 64 MB und wird nicht gelesen.");
    return read;
  }
  const bool gzipped = LooksGzipped(bytes);
  std::string text;
  if (gzipped) {
    std::string why;
    bool tooLarge = false;
    auto unpacked = Gunzip(bytes, why, tooLarge);
    if (!unpacked) {
      read.Error = tooLarge ? Cp("Die Notendatei ist ausgepackt größer als 64 MB und wird nicht gelesen.")
                            : DamagedWords(why);
      return read;
    }
    text = std::move(*unpacked);
  } else {
    text.assign(bytes);
  }
  try {
    read.File = ReadDocument(text);
    // Remembered so that WriteGradeFile packs the text again only if it came packed.
    read.File->Gzipped = gzipped;
  } catch (const Damaged& d) {
    read.File.reset();
    read.Error = DamagedWords(d.Why);
  } catch (const OtherRevision& r) {
    read.File.reset();
    read.Error = Cp("Die Notendatei hat die Revision " + std::to_string(r.Revision) +
                    " des Formats; ZEVA liest die Revisionen " + std::to_string(kGradeFileOldestRevision) + " und " +
                    std::to_string(kGradeFileNewestRevision) + ".");
  }
  return read;
}

GradeFileRead LoadGradeFile(const std::filesystem::path& path) {
  std::string bytes;
  const int err = base::ReadFileUpTo(path, bytes, kMaxGradeFileBytes);
  // The read stops at the limit, so a file that is too large is reported here with the same words
  // ReadGradeFile uses for bytes.
  if (err == EFBIG) {
    GradeFileRead read;
    read.Error = Cp("Die Notendatei ist größer als 64 MB und wird nicht gelesen.");
    return read;
  }
  if (err != 0) {
    GradeFileRead read;
    read.Error = Cp("Die Notendatei ist nicht zu lesen: ") + base::ErrnoWords(err);
    return read;
  }
  GradeFileRead read = ReadGradeFile(bytes);
  // Moved only after ReadGradeFile is done with its view of the bytes, and only for a file that
  // could be read; after an error Bytes stays as it was created.
  if (read.File) read.Bytes = std::move(bytes);
  return read;
}

void SaveGradeFile(const std::filesystem::path& path, std::string_view bytes) {
  base::WriteFileAtomic(path, bytes);
}

const GradeFileNote* GradeFile::FindNote(std::string_view shortName) const {
  // An entry without its short form is no grade one could give.
  if (shortName.empty()) return nullptr;
  for (const auto& n : Notes)
    if (n.Short == shortName) return &n;
  return nullptr;
}

// An entry without points never matches, since an empty optional is not equal to any number. Where
// several entries have the same points, the first with a short form wins.
const GradeFileNote* GradeFile::NoteWithPoints(int points) const {
  for (const auto& n : Notes)
    if (n.Points == points && !n.Short.empty()) return &n;
  return nullptr;
}

// Like the other lookups by ID, this returns a pointer into the vector, which is no longer valid
// once the vector changes, and nullptr for an unknown ID.
const GradeFileGroup* GradeFile::FindGroup(int64_t id) const {
  for (const auto& g : Groups)
    if (g.Id == id) return &g;
  return nullptr;
}

const GradeFileStudent* GradeFile::FindStudent(int64_t id) const {
  for (const auto& s : Students)
    if (s.Id == id) return &s;
  return nullptr;
}

const GradeFileSubject* GradeFile::FindSubject(int64_t id) const {
  for (const auto& s : Subjects)
    if (s.Id == id) return &s;
  return nullptr;
}

const GradeFileYearGroup* GradeFile::FindYearGroup(int64_t id) const {
  for (const auto& y : YearGroups)
    if (y.Id == id) return &y;
  return nullptr;
}

const GradeFileClass* GradeFile::FindClass(int64_t id) const {
  for (const auto& c : Classes)
    if (c.Id == id) return &c;
  return nullptr;
}

const GradeFileTeacher* GradeFile::FindTeacher(int64_t id) const {
  for (const auto& t : Teachers)
    if (t.Id == id) return &t;
  return nullptr;
}

const GradeFilePartKind* GradeFile::FindPartKind(int64_t id) const {
  for (const auto& k : PartKinds)
    if (k.Id == id) return &k;
  return nullptr;
}

std::vector<const GradeFileGroup*> GradeFile::TeachersGroups() const {
  std::vector<const GradeFileGroup*> out;
  for (const auto& g : Groups) {
    bool mine = !TeacherId.has_value();
    // TeacherId is read only while mine is false, which means it has a value: without a teacher
    // mine starts as true and the comparison is not reached. A group without teachers is left out
    // as soon as the file names one.
    for (int64_t t : g.TeacherIds) mine = mine || t == *TeacherId;
    if (mine) out.push_back(&g);
  }
  return out;
}

GradeFileWrite WriteGradeFile(const GradeFile& file, const std::vector<GradeChange>& changes,
                              std::string_view stamp) {
  GradeFileWrite w;
  if (!file.Document) {
    w.Refused.push_back(Cp("Es ist keine Notendatei gelesen."));
    return w;
  }
  // Works on a copy, so the file that was read stays unchanged and can serve for another write.
  Json root = file.Document->Root;
  const std::string ts(stamp);
  auto refuse = [&w](const std::string& utf8) { w.Refused.push_back(Cp(utf8)); };
  auto inCatalogue = [&](const std::string& who, const std::string& what, const std::string& note) {
    // FindNote finds nothing for an empty short form, so an empty grade is refused as well and a
    // change cannot clear a grade.
    if (file.FindNote(note)) return true;
    refuse(who + ": " + what + " \"" + note + "\" steht nicht im Notenkatalog der Datei");
    return false;
  };
  // Each value is set and stamped only where it differs from the file's.
  auto setText = [&](Json& obj, const char* key, const char* stampKey, const std::string& value) {
    if (SameText(obj, key, value)) return;
    obj[key] = value;
    obj[stampKey] = ts;
    // Counts values, not students: a new grade and a new quarter grade for one student make 2, and
    // a value equal to the file's adds nothing.
    ++w.Changed;
  };
  auto setInt = [&](Json& obj, const char* key, const char* stampKey, int value) {
    if (SameInt(obj, key, value)) return;
    obj[key] = value;
    obj[stampKey] = ts;
    ++w.Changed;
  };

  // First every check, then the changes: a refusal writes nothing.
  struct Target {
    // Positions in Students and Results, which are also the positions in the JSON arrays.
    size_t student, result;
    const GradeChange* change;
  };
  std::vector<Target> targets;
  for (const GradeChange& c : changes) {
    size_t si = 0;
    while (si < file.Students.size() && file.Students[si].Id != c.StudentId) ++si;
    if (si == file.Students.size()) {
      refuse("Die Schülerin / der Schüler mit der ID " + std::to_string(c.StudentId) +
             " steht nicht in der Notendatei: nichts von ihr / ihm wird geschrieben");
      continue;
    }
    const GradeFileStudent& s = file.Students[si];
    const std::string who = NameOf(s);
    const GradeFileGroup* g = file.FindGroup(c.GroupId);
    if (!g) {
      refuse(who + ": die Lerngruppe mit der ID " + std::to_string(c.GroupId) + " steht nicht in der Notendatei");
      continue;
    }
    size_t ri = 0;
    while (ri < s.Results.size() && s.Results[ri].GroupId != c.GroupId) ++ri;
    if (ri == s.Results.size()) {
      refuse(who + ": hat in " + GroupWords(file, *g) + " keine Leistungsdaten in der Notendatei");
      continue;
    }
    const GradeFileResult& r = s.Results[ri];
    bool ok = true;
    // The check stands before "&& ok" so that it runs even after an earlier failure, and one pass
    // reports all the wrong grades of a change.
    if (c.Note) ok = inCatalogue(who, "die Note", *c.Note) && ok;
    if (c.QuarterNote) ok = inCatalogue(who, "die Quartalsnote", *c.QuarterNote) && ok;
    if ((c.Absences && *c.Absences < 0) || (c.UnexcusedAbsences && *c.UnexcusedAbsences < 0)) {
      refuse(who + ": Fehlstunden unter 0");
      ok = false;
    }
    // Compares the state after the change, taking the file's number where the change gives none.
    // With 10 hours of absence and 4 unexcused in the file, a change to 3 hours alone is refused,
    // since 4 is more than 3. If either number is unknown, nothing is compared.
    const std::optional<int> total = c.Absences ? c.Absences : r.Absences;
    const std::optional<int> unexcused = c.UnexcusedAbsences ? c.UnexcusedAbsences : r.UnexcusedAbsences;
    if (ok && total && unexcused && *unexcused > *total) {
      refuse(who + ": mehr unentschuldigte Fehlstunden (" + std::to_string(*unexcused) + ") als Fehlstunden (" +
             std::to_string(*total) + ")");
      ok = false;
    }
    for (const GradePartChange& p : c.Parts) {
      bool known = false;
      for (const GradeFilePart& q : r.Parts) known = known || q.Id == p.Id;
      if (!known) {
        refuse(who + ": die Teilleistung mit der ID " + std::to_string(p.Id) + " steht nicht in der Notendatei");
        ok = false;
      } else {
        ok = inCatalogue(who, "die Teilnote", p.Note) && ok;
      }
    }
    if (ok) targets.push_back({si, ri, &c});
  }
  // One refusal holds back all changes, including the correct ones of other students; the result
  // then has no bytes and Changed is still 0.
  if (!w.Refused.empty()) return w;

  for (const Target& t : targets) {
    // Both positions were found in the vectors read from this tree, so the indexing meets existing
    // entries and does not create new ones.
    Json& result = root["schueler"][t.student]["leistungsdaten"][t.result];
    const GradeChange& c = *t.change;
    if (c.Note) setText(result, "note", "tsNote", *c.Note);
    if (c.QuarterNote) setText(result, "noteQuartal", "tsNoteQuartal", *c.QuarterNote);
    if (c.Absences) setInt(result, "fehlstundenFach", "tsFehlstundenFach", *c.Absences);
    if (c.UnexcusedAbsences)
      setInt(result, "fehlstundenUnentschuldigtFach", "tsFehlstundenUnentschuldigtFach", *c.UnexcusedAbsences);
    for (const GradePartChange& p : c.Parts) {
      const auto& parts = file.Students[t.student].Results[t.result].Parts;
      // k runs over the parts as read and serves as the index into the JSON list, which has the
      // same order.
      for (size_t k = 0; k < parts.size(); ++k)
        if (parts[k].Id == p.Id) setText(result["teilleistungen"][k], "note", "tsNote", p.Note);
    }
  }
  std::string text = root.dump(file.Document->Indented ? 2 : -1, ' ', false, Json::error_handler_t::strict);
  if (file.Document->FinalNewline) text += '\n';
  w.Bytes = file.Gzipped ? Gzip(text) : std::move(text);
  return w;
}

std::vector<std::string> GradeFileChecks(const GradeFile& file, const std::vector<GradeChange>& changes,
                                         int schoolYear, int half, const std::map<int64_t, std::string>& groupNames) {
  std::vector<std::string> out;
  auto yearWords = [](int year) {
    // Two digits for the second year: 2008 gives "2008/09", 2009 gives "2009/10" and 1999 gives
    // "1999/00".
    const int next = (year + 1) % 100;
    return std::to_string(year) + "/" + (next < 10 ? "0" : "") + std::to_string(next);
  };
  if (file.SchoolYear != schoolYear)
    out.push_back(Cp("Die Notendatei ist für das Schuljahr " + yearWords(file.SchoolYear) + ", nicht für " +
                     yearWords(schoolYear) + "."));
  // With four sections two make a half: sections 1 and 2 give 1, and 3 and 4 give 2, as (4 + 1) /
  // 2 is rounded down. With any other number the section itself is taken as the half.
  const int fileHalf = file.Sections == 4 ? (file.CurrentSection + 1) / 2 : file.CurrentSection;
  if (fileHalf != half)
    out.push_back(Cp("Die Notendatei ist für das " + std::to_string(fileHalf) + ". Halbjahr, nicht für das " +
                     std::to_string(half) + "."));
  for (const GradeFileGroup* g : file.TeachersGroups()) {
    // A name given by the caller goes before the one GroupWords finds in the file.
    const auto named = groupNames.find(g->Id);
    const std::string words = named != groupNames.end() ? named->second : GroupWords(file, *g);
    for (const GradeFileStudent& s : file.Students) {
      for (const GradeFileResult& r : s.Results) {
        if (r.GroupId != g->Id) continue;
        // A grade counts as given if the file has one or a pending change brings one that is not
        // empty; a quarter grade alone does not count.
        bool given = !r.Note.empty();
        for (const GradeChange& c : changes)
          given = given || (c.StudentId == s.Id && c.GroupId == g->Id && c.Note && !c.Note->empty());
        if (!given) out.push_back(Cp(NameOf(s) + " (" + words + "): noch keine Zeugnisnote"));
      }
    }
  }
  return out;
}

std::string GradeFileStamp(int64_t unixMilliseconds) {
  const std::time_t seconds = static_cast<std::time_t>(unixMilliseconds / 1000);
  const std::tm tm = base::LocalTime(seconds);
  char text[40];
  const size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  std::string out(text, n);
  // The remainder is kept within 0..999, so it always has exactly three digits to write; 45
  // becomes ".045".
  const int ms = static_cast<int>((unixMilliseconds % 1000 + 1000) % 1000);
  out += '.';
  out += static_cast<char>('0' + ms / 100);
  out += static_cast<char>('0' + ms / 10 % 10);
  out += static_cast<char>('0' + ms % 10);
  return out;
}

bool SameGradeDocument(const GradeFile& a, const GradeFile& b) {
  // Two files without a document are the same, one with and one without are not.
  if (!a.Document || !b.Document) return a.Document == b.Document;
  // Compares the parsed trees, so spacing, indentation and packing make no difference, but the
  // order of the members in an object does.
  return a.Document->Root == b.Document->Root;
}

}  // namespace zeva::store
