// ScriptResolver: what the script machine asks of the series controller.
// Script flags form one name space looked up mission first, then series;
// called functions are found the same way; CRC names serve the messages.
// The series controller installs itself as the resolver; tests install a
// small one of their own. The machine never sees more than this.
//
// A flag or function that the resolver does not know is the resolver's
// fatal report. With no resolver installed every flag access and every
// function lookup is fatal, and names are null. Main thread only.
#pragma once

#include <cstdint>

class ScriptResolver {
 public:
  virtual ~ScriptResolver() = default;

  // The value of the flag with that name CRC.
  virtual int32_t getFlagValue(uint32_t crc) = 0;
  virtual void setFlagValue(uint32_t crc, int32_t value) = 0;
  // The checked function image of that name CRC (inside a CMasterCodeBlock
  // that outlives the programs using it); the texts name the caller for the
  // report of a missing function.
  virtual uint32_t* findFunctionStart(uint32_t crc, const char* functionText, const char* objectText) = 0;
  // The text of a CRC for messages, or null.
  virtual const char* crcToName(uint32_t crc) = 0;

  // The resolver in use (null: none).
  static void install(ScriptResolver* resolver);
  static ScriptResolver* current();

  // The installed resolver's answers, with the fatal reports for no resolver.
  static int32_t flagValue(uint32_t crc);
  static void setFlag(uint32_t crc, int32_t value);
  static uint32_t* findFunction(uint32_t crc, const char* functionText, const char* objectText);
  static const char* nameOf(uint32_t crc);
};
