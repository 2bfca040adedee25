// MenuResource: the named resources that a menu element declares in its
// FORM SHRD and shares with all its descendants (MenuElement::findShared
// searches the element's own list, then its ancestors'):
//
//   kind  FORM    class                          what
//   0     BITM    MenuResourceBitmap             a bitmap with its own palette
//   1     FONT    MenuResourceFont               a font of Fontman, by colour
//   2     "INT "  MenuResourceInteger            a value widgets change and read
//   3     IANS    MenuResourceIntegerAnimation   an integer choosing a frame list
//   4     SMOS    MenuResourceMouse              mouse moves on events
//   5     SOND    MenuResourceSound              a sample played on an event
//
// Integers are the menus' data binding: widgets send event ids; an integer
// changes its value on the ids of its CNGS records and announces each change
// with its CHNG ids (then the GEOV id of the new value) through its owner's
// sendEvent. Change events that feed back into integers (an integer's CHNG
// id among its own CNGS, two integers changing each other) are cut off at
// kMaxChangeDepth nested changes with a fatal report naming both integers.
//
// Every resource FORM may start with CHUNK NAME. Resources are read by
// their owner's MenuElement::load and deleted by it. Main thread only.
#pragma once

#include <cstdint>

#include "platform/win95/Clock.h"

class Bitmap;
class Font;
class Iff;
class MenuElement;

class MenuResource {
 public:
  static constexpr int32_t kBitmap = 0;
  static constexpr int32_t kFont = 1;
  static constexpr int32_t kInteger = 2;
  static constexpr int32_t kIntegerAnimation = 3;
  static constexpr int32_t kMouse = 4;
  static constexpr int32_t kSound = 5;

  // Builds the resource of the FORM at the Iff's position (entered and
  // left here); null for an unknown form type.
  static MenuResource* create(MenuElement* owner, Iff& iff);

  MenuResource(int32_t kind, MenuElement* owner);
  virtual ~MenuResource();
  MenuResource(const MenuResource&) = delete;
  MenuResource& operator=(const MenuResource&) = delete;

  // An id sent by the owner or a descendant on its way to the root.
  virtual void onEvent(int32_t eventId, MenuElement* source);
  // Once per frame, from the owner's update.
  virtual void update();

  int32_t getKind() const { return kind; }
  const char* getName() const { return name; }
  MenuElement* getOwner() const { return owner; }
  MenuResource* getNext() const { return next; }

 protected:
  // CHUNK NAME, when it is the next one.
  void loadName(Iff& iff);
  const char* reportName() const;

 private:
  friend class MenuElement;

  int32_t kind;
  char* name = nullptr;
  MenuElement* owner;
  MenuResource* next = nullptr;
};

class MenuResourceBitmap : public MenuResource {
 public:
  MenuResourceBitmap(MenuElement* owner, Iff& iff);
  ~MenuResourceBitmap() override;
  Bitmap* getBitmap() const { return bitmap; }

 private:
  Bitmap* bitmap = nullptr;
};

class MenuResourceFont : public MenuResource {
 public:
  static constexpr int32_t kFontNameRoom = 64;
  MenuResourceFont(MenuElement* owner, Iff& iff);
  Font* getFont() const { return font; }

 private:
  Font* font = nullptr;
};

class MenuResourceInteger : public MenuResource {
 public:
  // Nested changes one change may set off before the fatal report.
  static constexpr int32_t kMaxChangeDepth = 16;

  struct ChangeRecord {
    int32_t eventId;
    int32_t value;
    uint8_t absolute;  // set the value, else add it
  };
  struct ValueEvent {
    int32_t value;
    int32_t eventId;
  };

  // Reads the integer's blocks from the FORM the Iff is inside.
  MenuResourceInteger(MenuElement* owner, Iff& iff);
  // Reads the integer's blocks only (the toggle's embedded integer and
  // IANS), with the kind given.
  MenuResourceInteger(int32_t kind, MenuElement* owner, Iff* iff);
  ~MenuResourceInteger() override;

  void onEvent(int32_t eventId, MenuElement* source) override;
  virtual int32_t getValue();
  // Clamps or wraps into min..max; a changed value is stored and announced.
  virtual void setValue(int32_t value);

  int32_t getMin() const { return min; }
  int32_t getMax() const { return max; }
  bool wraps() const { return wrap != 0; }
  int32_t getChangeEventCount() const { return changeEventCount; }
  const int32_t* getChangeEvents() const { return changeEvents; }

 protected:
  // The blocks of "INT ", read from the entered FORM.
  void loadInteger(Iff& iff);
  // The current value, stored without the change rules.
  int32_t current = 0;

 private:
  uint8_t wrap = 1;
  int32_t* changeEvents = nullptr;
  int32_t changeEventCount = 0;
  int32_t min = 0;
  int32_t max = 1;
  ChangeRecord* changes = nullptr;
  int32_t changeCount = 0;
  ValueEvent* valueEvents = nullptr;
  int32_t valueEventCount = 0;
};

class MenuResourceIntegerAnimation : public MenuResourceInteger {
 public:
  MenuResourceIntegerAnimation(MenuElement* owner, Iff& iff);
  ~MenuResourceIntegerAnimation() override;

  // The integer's setValue, then back to the list's first position (also
  // when the value stays).
  void setValue(int32_t value) override;
  // Follows the value's list and steps it by the frame time.
  void update() override;
  // The frame at the position of the list in use (0 when there is none).
  int32_t getFrame() const;

  int32_t getListCount() const { return listCount; }
  // Entries of list i, its end mark included (0 outside the lists).
  int32_t getListLength(int32_t list) const;
  const int32_t* getList(int32_t list) const;
  int32_t getListInUse() const { return listInUse; }
  int32_t getPosition() const { return position; }
  const Timer& getTimer() const { return timer; }

 private:
  Timer timer;
  int32_t** lists = nullptr;
  int32_t* listLengths = nullptr;
  int32_t listCount = 0;
  int32_t listInUse = 0;
  int32_t position = 0;
};

class MenuResourceMouse : public MenuResource {
 public:
  struct Move {
    int32_t eventId;
    int32_t x;
    int32_t y;
  };
  MenuResourceMouse(MenuElement* owner, Iff& iff);
  ~MenuResourceMouse() override;
  // Moves the mouse to every SOME record of that id.
  void onEvent(int32_t eventId, MenuElement* source) override;

 private:
  Move* moves = nullptr;
  int32_t moveCount = 0;
};

class MenuResourceSound : public MenuResource {
 public:
  static constexpr int32_t kDefaultFileType = 10;
  static constexpr float kDefaultVolume = 100.0f;

  MenuResourceSound(MenuElement* owner, Iff& iff);
  // Plays the sample on the SEVN id.
  void onEvent(int32_t eventId, MenuElement* source) override;

  int32_t getEventId() const { return eventId; }
  int32_t getSample() const { return sample; }
  int32_t getFileType() const { return fileType; }
  int32_t getPriority() const { return priority; }
  float getVolume() const { return volume; }
  float getPan() const { return pan; }

 private:
  int32_t eventId = 0;
  int32_t sample = -1;
  int32_t fileType = kDefaultFileType;
  int32_t priority = 0;
  float volume = kDefaultVolume;
  float pan = 0.0f;
};
