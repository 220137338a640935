#pragma once
// The one set of platform services a running app owns. A backend fills it; app code reaches the platform
// only through it. There are no global service singletons: a test can build another set.
namespace quorane::platform {

class Files;
class Settings;
class Log;
class Resources;
class Clock;
class Random;
class Audio;
class Http;
class Notifications;
class Push;
class Permissions;
class AndroidInterop;
class FilePicker;
class FileHandling;
class FileCopier;
class System;
class Culture;
class Pictures;
class PhotoLoader;
class Serializer;
class Tasks;
class ModuleRepositories;
class XmlParser;
class Archives;

struct Services {
    Files* files = nullptr;
    Settings* settings = nullptr;
    Log* log = nullptr;
    Resources* resources = nullptr;
    Clock* clock = nullptr;
    Random* random = nullptr;
    Audio* audio = nullptr;
    Http* http = nullptr;
    Notifications* notifications = nullptr;
    Push* push = nullptr;
    Permissions* permissions = nullptr;
    AndroidInterop* android = nullptr;
    FilePicker* filePicker = nullptr;
    FileHandling* fileHandling = nullptr;
    FileCopier* fileCopier = nullptr;  // runs inside a task
    System* system = nullptr;
    Culture* culture = nullptr;
    Pictures* pictures = nullptr;
    PhotoLoader* photos = nullptr;
    Serializer* serializer = nullptr;
    Tasks* tasks = nullptr;  // work away from the frame loop
    const XmlParser* xml = nullptr;  // XML documents with XPath
    Archives* archives = nullptr;    // zips and the SHA-256 digest; used inside tasks too
    ModuleRepositories* modules = nullptr;  // Bible module repositories; none on a device that reaches none
};

}  // namespace quorane::platform
