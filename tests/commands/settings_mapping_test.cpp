// The settings file as the store of the options between runs, with no window
// to read them from: what one run's options write, the next run's read back.
#include <gtest/gtest.h>

#include <string>

#include "support/options_builder.h"
#include "commands/settings_mapping.h"
#include "files/settings_file.h"
#include "support/fake_window.h"
#include "support/temp_folder.h"
#include "transfer/transfer_options.h"

namespace telvano {

namespace {

const TransferOptions kRoundTrips[] = {
    MakeOptions(false, false, false, ""),
    MakeOptions(true, false, false, "ttyUSB0"),
    MakeOptions(false, true, false, "/dev/ttyACM1"),
    MakeOptions(false, false, true, "COM3"),
    // The handshake survives while the USB converter is chosen.
    MakeOptions(true, true, true, " my port "),
    MakeOptions(false, true, true, "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
    // Stored whole even beyond what a port name may be: the start-up
    // refuses it, never a shortened name.
    MakeOptions(true, false, true, std::string(300, 'x')),
};

TEST(SettingsOfTheOptions, WhatOneRunWritesTheNextReadsBack) {
  for (const TransferOptions& written : kRoundTrips) {
    SCOPED_TRACE(written.portName);
    TempCurrentFolder folder{"telvano-settings"};
    FakeWindow window;
    window.choicesOffLimits = true;
    {
      SettingsFile file;
      TransferOptions options = written;
      ReadSettings(file, window, options);  // no file yet
      EXPECT_EQ(options, written);
      ASSERT_TRUE(WriteSettings(file, window, options));
    }
    SettingsFile file;
    TransferOptions read =
        MakeOptions(!written.multiBlocks, !UsbChosen(written), !RtsKept(written), "stale");
    ReadSettings(file, window, read);
    EXPECT_EQ(read, written);
  }
}

TEST(SettingsOfTheOptions, MapBothWaysWithoutAFile) {
  for (const TransferOptions& o : kRoundTrips) {
    SCOPED_TRACE(o.portName);
    const Settings settings = SettingsFromOptions(o);
    EXPECT_EQ(settings.multiBlocks, o.multiBlocks);
    EXPECT_EQ(settings.converter, o.converter);
    EXPECT_EQ(settings.rs232Handshake, o.rs232Handshake);
    EXPECT_EQ(settings.portName, o.portName);

    const std::optional<Settings> decoded = DecodeSettings(EncodeSettings(settings));
    ASSERT_TRUE(decoded.has_value());
    TransferOptions back = MakeOptions(!o.multiBlocks, !UsbChosen(o), !RtsKept(o), "stale");
    ApplySettings(*decoded, back);
    EXPECT_EQ(back, o);
  }
}

}  // namespace

}  // namespace telvano
