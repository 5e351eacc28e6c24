#!/usr/bin/python3
"""A PyQt5 host that loads the driver core and the properties dialog's library itself, with
ctypes, as a Python point-of-sale program does: its main window's "Настройки ККТ" action opens
the dialog in mode 1 over it, then shows the result code and the settings.

    python3 host.py [--core libzorv10.so] [--library libzorv10_gui.so.10]

--core names the driver core by soname (found where the loader looks) or by path, e.g. the
simulated one, /usr/lib/x86_64-linux-gnu/zorv10-sim/libzorv10.so. PyQt5 is a Qt 5 host: it
takes the Qt 5 variant of the library (a process holds one Qt).
"""
import argparse
import ctypes
import json
import sys

from PyQt5 import sip
from PyQt5.QtWidgets import QAction, QApplication, QLabel, QMainWindow, QPlainTextEdit

MODE_QWIDGET_PARENT = 1


class Driver:
    """The two libraries: the driver core first, made global, so that the library, whose
    libzorv10.so it is, finds it already loaded; then the library by its soname."""

    def __init__(self, core, library):
        self.core = ctypes.CDLL(core, mode=ctypes.RTLD_GLOBAL)
        self.gui = ctypes.CDLL(library)
        self.core.libzorv_create.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
        self.core.libzorv_destroy.argtypes = [ctypes.POINTER(ctypes.c_void_p)]
        self.core.libzorv_get_settings.argtypes = [ctypes.c_void_p, ctypes.c_wchar_p, ctypes.c_int]
        self.gui.libzorv_gui_show_properties.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p,
                                                         ctypes.c_char_p]
        self.gui.libzorv_gui_show_properties.restype = ctypes.c_int
        self.handle = ctypes.c_void_p()
        if self.core.libzorv_create(ctypes.byref(self.handle)) < 0 or not self.handle:
            raise RuntimeError("the driver core could not create a handle")

    def show_properties(self, parent):
        # The QWidget * behind the PyQt object is the parent the library expects in mode 1.
        return self.gui.libzorv_gui_show_properties(self.handle, MODE_QWIDGET_PARENT,
                                                    sip.unwrapinstance(parent), b"")

    def settings(self):
        """The driver core's settings; the passwords are secrets and show only as set."""
        size = 512
        text = ctypes.create_unicode_buffer(size)
        needed = self.core.libzorv_get_settings(self.handle, text, size)
        if needed > size:
            size = needed
            text = ctypes.create_unicode_buffer(size)
            needed = self.core.libzorv_get_settings(self.handle, text, size)
        if needed < 0:
            return {}
        try:
            settings = json.loads(text.value)
        except ValueError:
            return {}
        for secret in ("UserPassword", "AccessPassword"):
            if settings.get(secret):
                settings[secret] = "***"
        return settings

    def close(self):
        self.core.libzorv_destroy(ctypes.byref(self.handle))


class HostWindow(QMainWindow):
    def __init__(self, driver):
        super().__init__()
        self.driver = driver
        self.setWindowTitle("Касса")
        settings_action = QAction("Настройки ККТ", self)
        settings_action.setObjectName("actionDriverSettings")
        settings_action.triggered.connect(self.show_driver_settings)
        quit_action = QAction("Выход", self)
        quit_action.setObjectName("actionQuit")
        quit_action.triggered.connect(self.close)
        menu = self.menuBar().addMenu("Касса")
        menu.addAction(settings_action)
        menu.addSeparator()
        menu.addAction(quit_action)
        self.addToolBar("Касса").addAction(settings_action)
        self.settings_view = QPlainTextEdit(self)
        self.settings_view.setReadOnly(True)
        self.setCentralWidget(self.settings_view)
        self.result_label = QLabel(self)
        self.statusBar().addWidget(self.result_label)
        self.show_settings()

    def show_driver_settings(self):
        result = self.driver.show_properties(self)
        self.result_label.setText({0: "Настройки приняты (0)", 1: "Настройки не изменены (1)"}.get(
            result, "Окно настроек не открылось (%d)" % result))
        print("result: %d" % result)
        print("settings: %s" % json.dumps(self.show_settings(), ensure_ascii=False, separators=(",", ":")))
        sys.stdout.flush()

    def show_settings(self):
        settings = self.driver.settings()
        self.settings_view.setPlainText(json.dumps(settings, ensure_ascii=False, indent=4))
        return settings


def main():
    parser = argparse.ArgumentParser(description="A PyQt5 host of the driver properties dialog")
    parser.add_argument("--core", default="libzorv10.so", help="the driver core: soname or path")
    parser.add_argument("--library", default="libzorv10_gui.so.10", help="the dialog's library: soname or path")
    args = parser.parse_args()
    app = QApplication(sys.argv)
    try:
        driver = Driver(args.core, args.library)
    except (OSError, RuntimeError) as error:
        print(error, file=sys.stderr)
        return 1
    window = HostWindow(driver)
    window.resize(640, 480)
    window.show()
    code = app.exec_()
    del window
    driver.close()
    return code


if __name__ == "__main__":
    sys.exit(main())
