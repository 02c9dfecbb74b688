#include "sysex/manufacturer_ids.h"

#include "sysex/hex_bytes.h"

namespace telvano {

namespace {

struct Entry {
  uint8_t b0, b1, b2;  // b1 and b2 only for extended IDs (b0 == 00)
  const char* name;
};

// One-byte IDs of the American and European groups (01-3F), the Japanese
// group (40-5F) and the universal IDs, followed by extended IDs of makers
// whose instruments send dumps. 7D (non-commercial) is left out on purpose:
// it names nobody.
constexpr Entry kTable[] = {
    {0x01, 0, 0, "Sequential"},
    {0x02, 0, 0, "IDP"},
    {0x03, 0, 0, "Octave-Plateau"},
    {0x04, 0, 0, "Moog"},
    {0x05, 0, 0, "Passport Designs"},
    {0x06, 0, 0, "Lexicon"},
    {0x07, 0, 0, "Kurzweil"},
    {0x08, 0, 0, "Fender"},
    {0x09, 0, 0, "Gulbransen"},
    {0x0A, 0, 0, "AKG Acoustics"},
    {0x0B, 0, 0, "Voyce Music"},
    {0x0C, 0, 0, "Waveframe"},
    {0x0D, 0, 0, "ADA"},
    {0x0E, 0, 0, "Garfield Electronics"},
    {0x0F, 0, 0, "Ensoniq"},
    {0x10, 0, 0, "Oberheim"},
    {0x11, 0, 0, "Apple"},
    {0x12, 0, 0, "Grey Matter Response"},
    {0x13, 0, 0, "Digidesign"},
    {0x14, 0, 0, "Palmtree Instruments"},
    {0x15, 0, 0, "JLCooper"},
    {0x16, 0, 0, "Lowrey"},
    {0x17, 0, 0, "Adams-Smith"},
    {0x18, 0, 0, "E-mu"},
    {0x19, 0, 0, "Harmony Systems"},
    {0x1A, 0, 0, "ART"},
    {0x1B, 0, 0, "Baldwin"},
    {0x1C, 0, 0, "Eventide"},
    {0x1D, 0, 0, "Inventronics"},
    {0x1F, 0, 0, "Clarity"},
    {0x21, 0, 0, "SIEL"},
    {0x22, 0, 0, "Synthaxe"},
    {0x24, 0, 0, "Hohner"},
    {0x25, 0, 0, "Twister"},
    {0x26, 0, 0, "Solton"},
    {0x27, 0, 0, "Jellinghaus"},
    {0x28, 0, 0, "Southworth"},
    {0x29, 0, 0, "PPG"},
    {0x2A, 0, 0, "JEN"},
    {0x2B, 0, 0, "Solid State Logic"},
    {0x2C, 0, 0, "Audio Veritrieb"},
    {0x2F, 0, 0, "Elka"},
    {0x30, 0, 0, "Dynacord"},
    {0x31, 0, 0, "Viscount"},
    {0x33, 0, 0, "Clavia"},
    {0x35, 0, 0, "GeneralMusic"},
    {0x36, 0, 0, "Cheetah"},
    {0x38, 0, 0, "Simmons"},
    {0x39, 0, 0, "Soundcraft"},
    {0x3A, 0, 0, "Steinberg"},
    {0x3B, 0, 0, "Wersi"},
    {0x3E, 0, 0, "Waldorf"},
    {0x3F, 0, 0, "Quasimidi"},
    {0x40, 0, 0, "Kawai"},
    {0x41, 0, 0, "Roland"},
    {0x42, 0, 0, "Korg"},
    {0x43, 0, 0, "Yamaha"},
    {0x44, 0, 0, "Casio"},
    {0x46, 0, 0, "Kamiya"},
    {0x47, 0, 0, "Akai"},
    {0x48, 0, 0, "Victor"},
    {0x4B, 0, 0, "Fujitsu"},
    {0x4C, 0, 0, "Sony"},
    {0x4E, 0, 0, "Teac"},
    {0x50, 0, 0, "Matsushita"},
    {0x51, 0, 0, "Fostex"},
    {0x52, 0, 0, "Zoom"},
    {0x7E, 0, 0, "Universal non-real-time"},
    {0x7F, 0, 0, "Universal real-time"},
    {0x00, 0x00, 0x0E, "Alesis"},
    {0x00, 0x01, 0x05, "M-Audio"},
    {0x00, 0x20, 0x29, "Focusrite/Novation"},
    {0x00, 0x20, 0x32, "Behringer"},
    {0x00, 0x20, 0x33, "Access Music"},
    {0x00, 0x20, 0x3C, "Elektron"},
    {0x00, 0x20, 0x6B, "Arturia"},
};

}  // namespace

bool ManufacturerId::operator==(const ManufacturerId& other) const {
  if (length != other.length) return false;
  for (int i = 0; i < length; ++i) {
    if (bytes[i] != other.bytes[i]) return false;
  }
  return true;
}

const char* ManufacturerName(const ManufacturerId& id) {
  if (id.length != 1 && id.length != 3) return nullptr;
  for (const Entry& e : kTable) {
    const bool extended = e.b0 == 0x00;
    if (extended != (id.length == 3)) continue;
    if (e.b0 != id.bytes[0]) continue;
    if (extended && (e.b1 != id.bytes[1] || e.b2 != id.bytes[2])) continue;
    return e.name;
  }
  return nullptr;
}

std::string ManufacturerLabel(const ManufacturerId& id) {
  // A label names one byte even for an ID that holds none.
  const int shown = id.length == 3 ? 3 : 1;
  const char* name = ManufacturerName(id);
  // HexBytes puts a blank before each byte: the first one parts name and ID.
  return std::string(name ? name : "unknown") + HexBytes(id.bytes, shown) + "h";
}

}  // namespace telvano
