// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/gradebook_format.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <nlohmann/json.hpp>

#include "base/cp437.h"
#include "base/error.h"

namespace zeva::store {

namespace {

using Json = nlohmann::ordered_json;

// Refusals in the reading helpers and in ParseGradeBook end here. [[noreturn]] matters to the
// callers: they use an iterator or a value right after the check that calls this, and Word ends on
// it without a return. The whole message is converted to CP437 at once, so callers pass UTF-8,
// umlauts included.
[[noreturn]] void Damaged(const std::string& why) { Fail(kErrTypeMismatch, Utf8ToCp437("Notenbuch: " + why)); }

// The members of object o that are not in known, as JSON text ("" for none).
std::string ExtraOf(const Json& o, std::initializer_list<const char*> known) {
  // ordered_json appends members in the order they are set, so the unknown ones keep their order
  // from the file. The argument must be an object: it.key() throws on the elements of an array.
  Json extra = Json::object();
  for (auto it = o.begin(); it != o.end(); ++it) {
    bool isKnown = false;
    for (const char* k : known) isKnown = isKnown || it.key() == k;
    if (!isKnown) extra[it.key()] = it.value();
  }
  // No unknown members gives "", not "{}"; PutExtra takes that as nothing to add.
  return extra.empty() ? std::string() : extra.dump();
}

// Adds the kept members after the known ones.
void PutExtra(Json& o, const std::string& extra) {
  // The empty text has to be caught first, as Json::parse would throw on it.
  if (extra.empty()) return;
  const Json kept = Json::parse(extra);
  // A member the writer has already set wins over a kept one of the same name, so extras can add
  // to an object but never overwrite it.
  for (auto it = kept.begin(); it != kept.end(); ++it)
    if (!o.contains(it.key())) o[it.key()] = it.value();
}

// A missing member reads as an empty object, so the caller's lookups in it give their own
// fallbacks; a member that is there but null is refused. The empty object is static because a
// reference to it is returned. where names the parent in the message, key the member.
const Json& ObjectAt(const Json& o, const char* key, const char* where) {
  if (!o.is_object()) Damaged(std::string(where) + " ist kein Objekt");
  static const Json empty = Json::object();
  const auto it = o.find(key);
  if (it == o.end()) return empty;
  if (!it->is_object()) Damaged(std::string(key) + " ist kein Objekt");
  return *it;
}

// null counts as missing here and gives "", unlike in Whole and Flag, which refuse it. A number is
// refused too, not turned into text.
std::string Text(const Json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || it->is_null()) return {};
  if (!it->is_string()) Damaged(std::string(key) + " ist kein Text");
  return it->get<std::string>();
}

// The fallback is for a missing member only and is not checked against lo..hi, so callers must
// pass one that fits. 2.0 is refused, being stored as a floating-point number. The range is
// checked on 64 bits before narrowing: 4294967297 is refused instead of becoming 1.
int Whole(const Json& o, const char* key, int fallback, int lo, int hi) {
  const auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (!it->is_number_integer()) Damaged(std::string(key) + " ist keine ganze Zahl");
  const int64_t v = it->get<int64_t>();
  if (v < lo || v > hi) Damaged(std::string(key) + " " + std::to_string(v) + " liegt nicht in " + std::to_string(lo) + ".." + std::to_string(hi));
  return static_cast<int>(v);
}

bool Flag(const Json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end()) return false;
  if (!it->is_boolean()) Damaged(std::string(key) + " ist nicht true oder false");
  return it->get<bool>();
}

// Returns a reference, to a static empty list when the member is missing, so callers can loop over
// the result without a check of their own.
const Json& ArrayAt(const Json& o, const char* key) {
  static const Json empty = Json::array();
  const auto it = o.find(key);
  if (it == o.end()) return empty;
  if (!it->is_array()) Damaged(std::string(key) + " ist keine Liste");
  return *it;
}

// Only a missing member gives the fallback. An unknown word is refused, since reading it as the
// fallback would replace it in the file at the next save.
template <typename E, size_t N>
E Word(const Json& o, const char* key, E fallback, const std::pair<const char*, E> (&words)[N]) {
  const auto it = o.find(key);
  if (it == o.end()) return fallback;
  if (it->is_string())
    for (const auto& [word, value] : words)
      if (it->get<std::string>() == word) return value;
  Damaged(std::string(key) + " hat einen unbekannten Wert");
}

// The way back from Word, through the same table. A value the table does not list is written as
// the table's first word, so a new enumerator needs its entry here before it can be saved.
template <typename E, size_t N>
const char* WordOf(E value, const std::pair<const char*, E> (&words)[N]) {
  for (const auto& [word, v] : words)
    if (v == value) return word;
  return words[0].first;
}

// These tables serve reading and writing alike: changing a word makes files that hold the old one
// unreadable. The first entry is WordOf's fallback, while a missing member gets the default passed
// to Word, which may be another: without "tendenz" a book reads as Third, not Off.
const std::pair<const char*, BookScale> kScales[] = {{"noten", BookScale::Grades}, {"notenpunkte", BookScale::Notenpunkte}};
const std::pair<const char*, TendencyCount> kTendencies[] = {{"aus", TendencyCount::Off},
                                                             {"0,25", TendencyCount::Quarter},
                                                             {"0,3", TendencyCount::ThreeTenths},
                                                             {"1/3", TendencyCount::Third}};
const std::pair<const char*, HalfRounding> kRoundings[] = {{"besser", HalfRounding::Better},
                                                           {"schlechter", HalfRounding::Worse},
                                                           {"lehrkraft", HalfRounding::Teacher}};
const std::pair<const char*, YearRule> kYears[] = {{"halbjahre", YearRule::Halves}, {"alle", YearRule::AllMarks}};

// Bounds the weights and also the count "wenigeBis". The message for "halbjahresgewichte" in
// ParseGradeBook spells the limit out and has to change with it.
constexpr int kMaxWeight = 1000;

std::optional<int64_t> OptionalId(const Json& o, const char* key) {
  const auto it = o.find(key);
  if (it == o.end() || it->is_null()) return std::nullopt;
  // An unsigned number above INT64_MAX also passes is_number_integer, and get<int64_t> would turn
  // it into a negative id, so it is refused first.
  if (!it->is_number_integer() || (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)))
    Damaged(std::string(key) + " ist keine ganze Zahl");
  return it->get<int64_t>();
}

// The learning group of the school's grade file the book was made from.
Json BookGroupJson(const BookGroup& g) {
  Json o = Json::object();
  o["id"] = g.Id;
  o["kID"] = g.SchoolId;
  o["fachID"] = g.SubjectId;
  o["schulnummer"] = g.SchoolNumber;
  if (g.TeacherId) o["lehrerID"] = *g.TeacherId;
  PutExtra(o, g.Extra);
  return o;
}

BookGroup BookGroupOf(const Json& o) {
  BookGroup g;
  const std::optional<int64_t> id = OptionalId(o, "id");
  // The group's own id is the one member it cannot do without. The other numbers fall back to 0,
  // and a missing teacher stays none, so that BookGroupJson leaves it out again.
  if (!id) Damaged("die Lerngruppe hat keine id");
  g.Id = *id;
  g.SchoolId = OptionalId(o, "kID").value_or(0);
  g.SubjectId = OptionalId(o, "fachID").value_or(0);
  g.SchoolNumber = OptionalId(o, "schulnummer").value_or(0);
  g.TeacherId = OptionalId(o, "lehrerID");
  g.Extra = ExtraOf(o, {"id", "kID", "fachID", "schulnummer", "lehrerID"});
  return g;
}

std::vector<std::string> Texts(const Json& list, const char* key) {
  std::vector<std::string> out;
  for (const Json& v : list) {
    if (!v.is_string()) Damaged(std::string(key) + " enthält etwas anderes als Texte");
    out.push_back(v.get<std::string>());
  }
  return out;
}

constexpr int kMaxHours = 100000;

std::optional<int> Hours(const Json& o, const char* key) {
  // Keeps "not given" apart from 0 hours, which Whole's fallback alone could not do. A null member
  // counts as present and is refused by Whole.
  if (!o.contains(key)) return std::nullopt;
  return Whole(o, key, 0, 0, kMaxHours);
}

// A half-year's absences and partial grades from the school's grade file.
Json FileEntriesJson(const FileEntries& e) {
  Json o = Json::object();
  // The tests ask whether a count is there, not whether it is above zero: 0 hours are written as 0
  // and read back as 0, and only a missing count is left out.
  if (e.FileAbsences) o["fehlstundenDatei"] = *e.FileAbsences;
  if (e.FileUnexcused) o["unentschuldigtDatei"] = *e.FileUnexcused;
  if (e.Absences) o["fehlstunden"] = *e.Absences;
  if (e.Unexcused) o["unentschuldigt"] = *e.Unexcused;
  if (!e.Parts.empty()) {
    Json parts = Json::array();
    for (const BookPart& p : e.Parts) {
      Json jp = Json::object();
      jp["id"] = p.Id;
      jp["art"] = p.Kind;
      jp["datum"] = p.Date;
      jp["noteDatei"] = p.FileGrade;
      if (!p.Grade.empty()) jp["note"] = p.Grade;
      PutExtra(jp, p.Extra);
      parts.push_back(jp);
    }
    o["teilleistungen"] = parts;
  }
  PutExtra(o, e.Extra);
  return o;
}

FileEntries FileEntriesOf(const Json& o) {
  // The elements of "notendatei" arrive unchecked from the list. Without this test an array among
  // them would pass the lookups as if it were empty and then make ExtraOf throw a JSON exception
  // instead of the error for a damaged file.
  if (!o.is_object()) Damaged("notendatei enthält etwas anderes als Objekte");
  FileEntries e;
  e.FileAbsences = Hours(o, "fehlstundenDatei");
  e.FileUnexcused = Hours(o, "unentschuldigtDatei");
  e.Absences = Hours(o, "fehlstunden");
  e.Unexcused = Hours(o, "unentschuldigt");
  for (const Json& jp : ArrayAt(o, "teilleistungen")) {
    if (!jp.is_object()) Damaged("eine Teilleistung ist kein Objekt");
    BookPart p;
    const auto id = jp.find("id");
    if (id == jp.end() || !id->is_number_integer()) Damaged("eine Teilleistung hat keine ganze Zahl als id");
    p.Id = id->get<int64_t>();
    // Compares with the parts read so far, so the second of two equal ids is the one that fails;
    // an id stands for one part within its half-year.
    for (const BookPart& other : e.Parts)
      if (other.Id == p.Id) Damaged("die Teilleistung " + std::to_string(p.Id) + " kommt zweimal vor");
    p.Kind = Text(jp, "art");
    p.Date = Text(jp, "datum");
    p.FileGrade = Text(jp, "noteDatei");
    p.Grade = Text(jp, "note");
    // Names read above must be listed here. Were "note" left out, its old value would be kept as
    // an extra, and once Grade is cleared and the writer omits "note", PutExtra would bring the
    // old grade back.
    p.Extra = ExtraOf(jp, {"id", "art", "datum", "noteDatei", "note"});
    e.Parts.push_back(p);
  }
  e.Extra = ExtraOf(o, {"fehlstundenDatei", "unentschuldigtDatei", "fehlstunden", "unentschuldigt", "teilleistungen"});
  return e;
}

}  // namespace

// Known members go out in a fixed order, each object's extras last, so the same book gives the
// same bytes. Optional members are left out when empty, and ParseGradeBook reads their absence as
// that same empty value.
std::string GradeBookBytes(const GradeBook& b) {
  Json o = Json::object();
  o["format"] = kGradeBookFormat;
  o["version"] = kGradeBookVersion;
  o["klasse"] = b.ClassName;
  o["fach"] = b.Subject;
  o["schuljahr"] = b.SchoolYear;
  o["lehrkraft"] = b.Teacher;
  o["halbjahr"] = b.CurrentHalf;
  if (b.FileGroup) o["lerngruppe"] = BookGroupJson(*b.FileGroup);
  Json rule = Json::object();
  rule["skala"] = WordOf(b.Rule.Scale, kScales);
  rule["tendenz"] = WordOf(b.Rule.Tendency, kTendencies);
  rule["rundung"] = WordOf(b.Rule.Rounding, kRoundings);
  rule["jahr"] = WordOf(b.Rule.Year, kYears);
  rule["halbjahresgewichte"] = Json::array({b.Rule.HalfWeight[0], b.Rule.HalfWeight[1]});
  PutExtra(rule, b.RuleExtra);
  o["regel"] = rule;
  if (!b.Allowed.empty()) o["notenkatalog"] = b.Allowed;
  Json cats = Json::array();
  for (const Category& c : b.Categories) {
    Json j = Json::object();
    j["name"] = c.Name;
    j["gewicht"] = c.Weight;
    // The pair is written only while the rule for few marks is on, matching the reader, which sets
    // FewWeight to 0 when FewUpTo is 0.
    if (c.FewUpTo > 0) {
      j["gewichtBeiWenigen"] = c.FewWeight;
      j["wenigeBis"] = c.FewUpTo;
    }
    PutExtra(j, c.Extra);
    cats.push_back(j);
  }
  o["bereiche"] = cats;
  Json students = Json::array();
  for (const BookStudent& s : b.Students) {
    Json j = Json::object();
    j["id"] = s.Id;
    if (!s.ExternalId.empty()) j["externeId"] = s.ExternalId;
    j["nachname"] = s.LastName;
    j["vorname"] = s.FirstName;
    if (s.Left) j["abgegangen"] = true;
    if (!s.LeftOn.empty()) j["abgangAm"] = s.LeftOn;
    if (!s.JoinedOn.empty()) j["zugangAm"] = s.JoinedOn;
    if (!s.TestIds.empty()) j["testKennungen"] = s.TestIds;
    j["zeugnisnoten"] = Json::array({s.ReportGrade[0], s.ReportGrade[1]});
    // The position in the list is the half-year, so both are written as soon as one has something:
    // entries in the second half alone give [{}, {...}], and the {} reads back as an empty half.
    if (!s.FromFile[0].Empty() || !s.FromFile[1].Empty())
      j["notendatei"] = Json::array({FileEntriesJson(s.FromFile[0]), FileEntriesJson(s.FromFile[1])});
    PutExtra(j, s.Extra);
    students.push_back(j);
  }
  o["schueler"] = students;
  Json marks = Json::array();
  for (const Mark& m : b.Marks) {
    Json j = Json::object();
    j["id"] = m.Id;
    j["titel"] = m.Title;
    j["datum"] = m.Date;
    j["bereich"] = m.CategoryIndex;
    j["halbjahr"] = m.Half;
    j["gewicht"] = m.Weight;
    if (!m.Source.File.empty() || !m.Source.TestName.empty()) {
      j["quelle"] = Json::object({{"datei", m.Source.File}, {"test", m.Source.TestName}});
      if (!m.Source.Taken.empty()) j["quelle"]["stand"] = m.Source.Taken;
    }
    Json entries = Json::object();
    for (const auto& [id, e] : m.Entries) {
      Json je = Json::object();
      je["note"] = e.Value;
      if (e.Absent) je["fehlt"] = true;
      if (!e.Note.empty()) je["bemerkung"] = e.Note;
      PutExtra(je, e.Extra);
      entries[id] = je;
    }
    j["eintraege"] = entries;
    PutExtra(j, m.Extra);
    marks.push_back(j);
  }
  o["noten"] = marks;
  PutExtra(o, b.Extra);
  // Indents with one tab per level and leaves umlauts as UTF-8. With the replace handler, bytes
  // that are not valid UTF-8 become U+FFFD; the default handler would throw and the book could not
  // be written.
  return o.dump(1, '\t', false, Json::error_handler_t::replace) + "\n";
}

// Either the whole book is returned or the first fault ends the reading with the error. Categories
// are read before the marks, since a mark's "bereich" is checked against their number.
GradeBook ParseGradeBook(std::string_view bytes) {
  Json o;
  try {
    o = Json::parse(bytes.begin(), bytes.end());
  } catch (const Json::exception&) {
    Damaged("kein JSON");
  }
  // The object test comes first, so that JSON such as a bare list is refused before a member is
  // looked up.
  if (!o.is_object() || Text(o, "format") != kGradeBookFormat) Damaged("keine Notenbuch-Datei");
  // A missing version reads as 0 and is accepted like 1; with kGradeBookVersion at 1, a file with
  // 2 is refused as newer.
  const int version = Whole(o, "version", 0, 0, 1 << 30);
  if (version > kGradeBookVersion) Damaged("Version " + std::to_string(version) + " ist neuer als dieses Programm");
  GradeBook b;
  b.ClassName = Text(o, "klasse");
  b.Subject = Text(o, "fach");
  b.SchoolYear = Text(o, "schuljahr");
  b.Teacher = Text(o, "lehrkraft");
  b.CurrentHalf = Whole(o, "halbjahr", 1, 1, 2);
  if (o.contains("lerngruppe")) b.FileGroup = BookGroupOf(ObjectAt(o, "lerngruppe", "Datei"));
  const Json& rule = ObjectAt(o, "regel", "Datei");
  b.Rule.Scale = Word(rule, "skala", BookScale::Grades, kScales);
  b.Rule.Tendency = Word(rule, "tendenz", TendencyCount::Third, kTendencies);
  b.Rule.Rounding = Word(rule, "rundung", HalfRounding::Teacher, kRoundings);
  b.Rule.Year = Word(rule, "jahr", YearRule::Halves, kYears);
  b.RuleExtra = ExtraOf(rule, {"skala", "tendenz", "rundung", "jahr", "halbjahresgewichte"});
  const Json& halves = ArrayAt(rule, "halbjahresgewichte");
  // A missing or empty list leaves the weights a new GradeBook starts with. Otherwise the size is
  // tested before the elements, because indexing a const array past its end is undefined.
  if (!halves.empty()) {
    if (halves.size() != 2 || !halves[0].is_number_integer() || !halves[1].is_number_integer())
      Damaged("halbjahresgewichte sind nicht zwei ganze Zahlen");
    for (size_t h = 0; h < 2; ++h) {
      const int64_t w = halves[h].get<int64_t>();
      if (w < 0 || w > kMaxWeight) Damaged("halbjahresgewichte liegen nicht in 0..1000");
      b.Rule.HalfWeight[h] = static_cast<int>(w);
    }
  }
  b.Allowed = Texts(ArrayAt(o, "notenkatalog"), "notenkatalog");
  for (const Json& j : ArrayAt(o, "bereiche")) {
    if (!j.is_object()) Damaged("ein Bereich ist kein Objekt");
    Category c;
    c.Name = Text(j, "name");
    c.Weight = Whole(j, "gewicht", 1, 0, kMaxWeight);
    c.FewUpTo = Whole(j, "wenigeBis", 0, 0, kMaxWeight);
    c.FewWeight = Whole(j, "gewichtBeiWenigen", 0, 0, kMaxWeight);
    // A weight without a limit has no effect and is dropped: "gewichtBeiWenigen": 3 without
    // "wenigeBis" reads as 0 and 0, and neither is written back.
    if (c.FewUpTo == 0) c.FewWeight = 0;
    c.Extra = ExtraOf(j, {"name", "gewicht", "gewichtBeiWenigen", "wenigeBis"});
    b.Categories.push_back(c);
  }
  for (const Json& j : ArrayAt(o, "schueler")) {
    if (!j.is_object()) Damaged("ein Schüler ist kein Objekt");
    BookStudent s;
    s.Id = Text(j, "id");
    // Marks refer to students by this id, as the key in "eintraege", so it can be neither empty
    // nor given twice.
    if (s.Id.empty()) Damaged("ein Schüler hat keine id");
    for (const BookStudent& other : b.Students)
      if (other.Id == s.Id) Damaged("die id " + s.Id + " kommt zweimal vor");
    s.ExternalId = Text(j, "externeId");
    s.LastName = Text(j, "nachname");
    s.FirstName = Text(j, "vorname");
    s.Left = Flag(j, "abgegangen");
    s.LeftOn = Text(j, "abgangAm");
    s.JoinedOn = Text(j, "zugangAm");
    s.TestIds = Texts(ArrayAt(j, "testKennungen"), "testKennungen");
    const std::vector<std::string> grades = Texts(ArrayAt(j, "zeugnisnoten"), "zeugnisnoten");
    if (grades.size() > 2) Damaged("mehr als zwei Zeugnisnoten");
    // A shorter list is fine: with ["2"] the first grade is set and the second keeps its initial
    // value. More than two would run past ReportGrade, hence the check before.
    for (size_t h = 0; h < grades.size(); ++h) s.ReportGrade[h] = grades[h];
    const Json& fromFile = ArrayAt(j, "notendatei");
    if (fromFile.size() > 2) Damaged("mehr als zwei Halbjahre aus der Notendatei");
    for (size_t h = 0; h < fromFile.size(); ++h) s.FromFile[h] = FileEntriesOf(fromFile[h]);
    s.Extra = ExtraOf(j, {"id", "externeId", "nachname", "vorname", "abgegangen", "abgangAm", "zugangAm", "zeugnisnoten",
                          "testKennungen", "notendatei"});
    b.Students.push_back(s);
  }
  for (const Json& j : ArrayAt(o, "noten")) {
    if (!j.is_object()) Damaged("eine Note ist kein Objekt");
    Mark m;
    m.Id = Text(j, "id");
    m.Title = Text(j, "titel");
    m.Date = Text(j, "datum");
    // Has to precede the next line: without categories the upper bound would be -1, and a missing
    // "bereich" would still give index 0, which points at nothing. With three categories 0..2 is
    // allowed. Being inside the loop, it lets a book with neither categories nor marks through.
    if (b.Categories.empty()) Damaged("Noten ohne Bereiche");
    m.CategoryIndex = Whole(j, "bereich", 0, 0, static_cast<int>(b.Categories.size()) - 1);
    m.Half = Whole(j, "halbjahr", 1, 1, 2);
    m.Weight = Whole(j, "gewicht", 1, 0, kMaxWeight);
    const Json& source = ObjectAt(j, "quelle", "eine Note");
    m.Source.File = Text(source, "datei");
    m.Source.TestName = Text(source, "test");
    m.Source.Taken = Texts(ArrayAt(source, "stand"), "stand");
    const Json& entries = ObjectAt(j, "eintraege", "eine Note");
    for (auto it = entries.begin(); it != entries.end(); ++it) {
      const Json& je = it.value();
      if (!je.is_object()) Damaged("ein Eintrag ist kein Objekt");
      MarkEntry e;
      e.Value = Text(je, "note");
      e.Absent = Flag(je, "fehlt");
      e.Note = Text(je, "bemerkung");
      e.Extra = ExtraOf(je, {"note", "fehlt", "bemerkung"});
      // The key is the student's id as the file has it; it is not compared with the students read
      // above.
      m.Entries[it.key()] = e;
    }
    m.Extra = ExtraOf(j, {"id", "titel", "datum", "bereich", "halbjahr", "gewicht", "quelle", "eintraege"});
    b.Marks.push_back(m);
  }
  // Has to name the members GradeBookBytes writes at the top level, optional ones included, for
  // the same reason as in the inner objects: a name missing here would be kept as unknown and
  // could return after its value was cleared.
  b.Extra = ExtraOf(o, {"format", "version", "klasse", "fach", "schuljahr", "lehrkraft", "halbjahr", "lerngruppe",
                        "regel", "notenkatalog", "bereiche", "schueler", "noten"});
  return b;
}

}  // namespace zeva::store
