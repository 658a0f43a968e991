// The class database and the library's entry of the stand-in.
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/godot.hpp>

#include <algorithm>
#include <memory>
#include <vector>

namespace godot {

namespace {

// Keeps the registered extension classes with their methods, and drives the library's start-up and
// shutdown level by level. The entry fills in the engine's callback table. Each level callback
// then sets the current level, runs the user's callback and counts how often the level is up.
// add_class stamps a new class with the current level, and deinitialize uses that stamp to drop
// the classes once the count falls to zero. A class has to be added before its methods are bound,
// since binding looks the class up by name.
std::vector<std::unique_ptr<ClassDB::ClassInfo>> &classes() {
	static std::vector<std::unique_ptr<ClassDB::ClassInfo>> registered; // registration order
	return registered;
}

// One InitData serves the whole process. As a function-local static it outlives the entry call,
// which matters because init hands its address to the engine as userdata.
GDExtensionBinding::InitData &init_data() {
	static GDExtensionBinding::InitData data;
	return data;
}

} // namespace

MethodDefinition D_METHOD(StringName p_name) {
	return MethodDefinition(p_name);
}

MethodDefinition D_METHOD(StringName p_name, StringName p_arg1) {
	MethodDefinition md(p_name);
	// Only the argument's name is recorded here. bind_methodfi compares the number of names with
	// the real argument count.
	md.args.push_back(p_arg1);
	return md;
}

// Both level callbacks set this before they call user code, so a class registered inside an init
// callback belongs to the level being started.
GDExtensionInitializationLevel ClassDB::current_level = GDEXTENSION_INITIALIZATION_CORE;

// A linear search by name. The list holds unique_ptr, so the returned pointer stays valid while
// other classes are added, and dies when deinitialize removes the class.
ClassDB::ClassInfo *ClassDB::find_class(const StringName &p_class) {
	for (const auto &info : classes()) {
		if (info->name == p_class) {
			return info.get();
		}
	}
	return nullptr;
}

ClassDB::ClassInfo &ClassDB::add_class(const StringName &p_name, const StringName &p_parent, Object *(*p_create)()) {
	// A second registration under the same name reports an error and hands back the first entry
	// unchanged: its parent, level and create function stay as they were.
	if (ClassInfo *existing = find_class(p_name)) {
		_err_print_error("register_class", __FILE__, __LINE__, String("Class '") + String(p_name) + String("' is already registered."));
		return *existing;
	}
	auto info = std::make_unique<ClassInfo>();
	info->name = p_name;
	info->parent_name = p_parent;
	info->level = current_level;
	info->create = p_create;
	classes().push_back(std::move(info));
	return *classes().back();
}

MethodBind *ClassDB::bind_methodfi(uint32_t p_flags, MethodBind *p_bind, const MethodDefinition &p_definition) {
	// Ownership is taken before any check, so each early return below also deletes the bind. A
	// caller must not use p_bind after a null result.
	std::unique_ptr<MethodBind> bind(p_bind);
	bind->set_hint_flags(p_flags);
	const StringName class_name = bind->get_instance_class();
	ClassInfo *info = find_class(class_name);
	if (info == nullptr) {
		_err_print_error("bind_method", __FILE__, __LINE__, String("Class '") + String(class_name) + String("' doesn't exist."));
		return nullptr;
	}
	// Only the class's own methods are compared. A derived class may therefore bind a name its
	// parent already has, and get_method will find the derived one first.
	for (const auto &existing : info->methods) {
		if (existing->get_name() == p_definition.name) {
			_err_print_error("bind_method", __FILE__, __LINE__,
					String("Binding duplicate method: ") + String(class_name) + String("::") + String(p_definition.name) + String("."));
			return nullptr;
		}
	}
	// Fewer names than arguments are accepted and filled up below; more names are an error.
	if (static_cast<int>(p_definition.args.size()) > bind->get_argument_count()) {
		_err_print_error("bind_method", __FILE__, __LINE__,
				String("Method definition provides more arguments than the method actually has: ") + String(class_name) +
						String("::") + String(p_definition.name) + String("."));
		return nullptr;
	}
	std::vector<StringName> names = p_definition.args;
	// Fills the missing names with their index: three arguments and the single name "a" give "a",
	// "_unnamed_arg1" and "_unnamed_arg2".
	while (static_cast<int>(names.size()) < bind->get_argument_count()) {
		names.push_back(StringName(String("_unnamed_arg") + String::num_int64(static_cast<int64_t>(names.size()))));
	}
	bind->set_name(p_definition.name);
	bind->set_argument_names(names);
	info->methods.push_back(std::move(bind));
	return info->methods.back().get();
}

const ClassDB::ClassInfo *ClassDB::get_class_info(const StringName &p_class) {
	return find_class(p_class);
}

MethodBind *ClassDB::get_method(const StringName &p_class, const StringName &p_method) {
	// Walks from the class up through its parents and ends at the first name that isn't
	// registered, so the nearest definition wins.
	for (const ClassInfo *info = find_class(p_class); info != nullptr; info = find_class(info->parent_name)) {
		for (const auto &bind : info->methods) {
			if (bind->get_name() == p_method) {
				return bind.get();
			}
		}
	}
	return nullptr;
}

Object *ClassDB::instantiate(const StringName &p_class) {
	const ClassInfo *info = find_class(p_class);
	// A class may be registered without a create function. It can be looked up and inherited from,
	// but not instantiated.
	if (info == nullptr || info->create == nullptr) {
		_err_print_error("instantiate", __FILE__, __LINE__, String("Class '") + String(p_class) + String("' can't be instantiated."));
		return nullptr;
	}
	return info->create();
}

void ClassDB::initialize(GDExtensionInitializationLevel p_level) {
	(void)p_level;
}

void ClassDB::deinitialize(GDExtensionInitializationLevel p_level) {
	auto &all = classes();
	// remove_if keeps the order of the classes that stay. Erasing a ClassInfo also destroys its
	// binds, so pointers from get_method for this level end here.
	all.erase(std::remove_if(all.begin(), all.end(), [&](const auto &info) { return info->level == p_level; }), all.end());
}

bool GDExtensionBinding::api_initialized = false;
int GDExtensionBinding::level_initialized[MODULE_INITIALIZATION_LEVEL_MAX] = { 0 };

GDExtensionBool GDExtensionBinding::init(GDExtensionInterfaceGetProcAddress p_get_proc_address, GDExtensionClassLibraryPtr p_library, InitData *p_init_data, GDExtensionInitialization *r_initialization) {
	(void)p_library;
	if (p_get_proc_address == nullptr || r_initialization == nullptr) {
		_err_print_error("init", __FILE__, __LINE__, "The engine gave no interface to bind.");
		return false;
	}
	// Without InitData the library asks for the lowest level, and the level callbacks skip the
	// user's functions because userdata is null.
	r_initialization->minimum_initialization_level = p_init_data != nullptr ? p_init_data->minimum_initialization_level : GDEXTENSION_INITIALIZATION_CORE;
	r_initialization->userdata = p_init_data;
	r_initialization->initialize = &initialize_level;
	r_initialization->deinitialize = &deinitialize_level;
	api_initialized = true;
	return true;
}

void GDExtensionBinding::initialize_level(void *p_userdata, GDExtensionInitializationLevel p_level) {
	// Must come before the callback, as add_class reads it.
	ClassDB::current_level = p_level;
	const InitData *data = static_cast<const InitData *>(p_userdata);
	if (data != nullptr && data->init_callback != nullptr) {
		data->init_callback(static_cast<ModuleInitializationLevel>(p_level));
	}
	if (level_initialized[p_level] == 0) {
		ClassDB::initialize(p_level);
	}
	// Counts the starts of this level: after two starts, one deinitialize leaves 1 and the classes
	// stay registered.
	level_initialized[p_level]++;
}

void GDExtensionBinding::deinitialize_level(void *p_userdata, GDExtensionInitializationLevel p_level) {
	ClassDB::current_level = p_level;
	const InitData *data = static_cast<const InitData *>(p_userdata);
	if (data != nullptr && data->terminate_callback != nullptr) {
		// The user's terminator runs before the classes are dropped, so it can still look them up.
		data->terminate_callback(static_cast<ModuleInitializationLevel>(p_level));
	}
	level_initialized[p_level]--;
	if (level_initialized[p_level] == 0) {
		ClassDB::deinitialize(p_level);
	}
}

GDExtensionBinding::InitObject::InitObject(GDExtensionInterfaceGetProcAddress p_get_proc_address, GDExtensionClassLibraryPtr p_library, GDExtensionInitialization *r_initialization) :
		get_proc_address(p_get_proc_address), library(p_library), initialization(r_initialization) {}

void GDExtensionBinding::InitObject::register_initializer(Callback p_init) const {
	// The qualified name is needed because the member init_data hides the function. All
	// InitObjects share that one InitData, so a later registration replaces an earlier callback.
	init_data = &::godot::init_data();
	init_data->init_callback = p_init;
}

void GDExtensionBinding::InitObject::register_terminator(Callback p_terminate) const {
	init_data = &::godot::init_data();
	init_data->terminate_callback = p_terminate;
}

void GDExtensionBinding::InitObject::set_minimum_library_initialization_level(ModuleInitializationLevel p_level) const {
	init_data = &::godot::init_data();
	init_data->minimum_initialization_level = static_cast<GDExtensionInitializationLevel>(p_level);
}

GDExtensionBool GDExtensionBinding::InitObject::init() const {
	return GDExtensionBinding::init(get_proc_address, library, init_data, initialization);
}

} // namespace godot
