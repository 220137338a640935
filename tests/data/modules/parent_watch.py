"""The test servers' life: each stops once the test that started it is gone."""
import os
import threading
import time


def stop_with_parent(stop, longest=3600):
    """Stops the server once the test that started it is gone (or after an hour at most), so that a test
    slowed down by a sanitizer keeps its server as long as it runs and a killed one leaves none behind."""
    parent = os.getppid()

    def watch():
        began = time.monotonic()
        while os.getppid() == parent and time.monotonic() - began < longest:
            time.sleep(1)
        stop()

    threading.Thread(target=watch, daemon=True).start()

