/*
 * Answers lookups by walking kConverterTable in order, so moving a row changes the radio item
 * numbers and the order of the joined keys. The pointers and references handed out point into that
 * constant table.
 */
#include "serial/converter_table.h"

namespace telvano {

const ConverterRow* ConverterRowByKey(std::string_view key) {
  for (const ConverterRow& row : kConverterTable) {
    if (key == row.key) return &row;
  }
  return nullptr;
}

const ConverterRow& ConverterRowOfRadioItem(int index) {
  const ConverterRow* last = nullptr;
  int item = 0;
  for (const ConverterRow& row : kConverterTable) {
    if (row.control != ConverterControl::RadioGroup1Item) continue;
    if (item == index) return row;
    last = &row;
    ++item;
  }
  // With two radio rows, both -1 and 2 end here and give the second, "rts".
  return last != nullptr ? *last : kConverterTable.front();
}

int RadioItemOf(ConverterType type) {
  int item = 0;
  for (const ConverterRow& row : kConverterTable) {
    if (row.control != ConverterControl::RadioGroup1Item) continue;
    if (row.type == type) return item;
    ++item;
  }
  return -1;
}

std::string ConverterKeys(std::string_view separator) {
  std::string keys;
  for (const ConverterRow& row : kConverterTable) {
    if (!keys.empty()) keys += separator;
    keys += row.key;
  }
  return keys;
}

}  // namespace telvano
