// The class database and the library's entry of the stand-in.
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/godot.hpp>

#include <algorithm>
#include <memory>
#include <vector>

namespace godot {

namespace {

// Being a local static, the list is built on first use, so it is ready whichever source file asks
// first. Each entry has its own allocation, so a ClassInfo keeps its address when the vector
// grows, and pointers from find_class stay good until the class's level is de-initialised.
std::vector<std::unique_ptr<ClassDB::ClassInfo>> &classes() {
	static std::vector<std::unique_ptr<ClassDB::ClassInfo>> registered; // registration order
	return registered;
}

// One record for the whole process: every InitObject fills this same one, and its address later
// travels through the engine as userdata.
GDExtensionBinding::InitData &init_data() {
	static GDExtensionBinding::InitData data;
	return data;
}

} // namespace

// The level being brought up or taken down. add_class stamps it on each new class, which is how
// deinitialize knows what to remove.
GDExtensionInitializationLevel ClassDB::current_level = GDEXTENSION_INITIALIZATION_CORE;

ClassDB::ClassInfo *ClassDB::find_class(const StringName &p_class) {
	for (const auto &info : classes()) {
		if (info->name == p_class) {
			return info.get();
		}
	}
	return nullptr;
}

// A name already taken prints an error and gives back the existing entry untouched, so the new
// parent and create function are dropped.
ClassDB::ClassInfo &ClassDB::add_class(const StringName &p_name, const StringName &p_parent, Object *(*p_create)()) {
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
	// The move above has emptied info, so the reference must come from the list.
	return *classes().back();
}

// All checks come before the first change, so a refused record leaves the class as it was.
void ClassDB::add_method_record(const StringName &p_class, const GDExtensionClassMethodInfo &p_info) {
	ClassInfo *info = find_class(p_class);
	if (info == nullptr) {
		_err_print_error("classdb_register_extension_class_method", __FILE__, __LINE__, String("Class '") + String(p_class) + String("' doesn't exist."));
		return;
	}
	// The arrays are needed only when their counts are above zero. More defaults than arguments,
	// say 3 for 2, is refused. A null ptrcall_func passes, which is why the host tests for it
	// before a pointer call.
	if (p_info.name == nullptr || p_info.call_func == nullptr ||
			(p_info.argument_count > 0 && (p_info.arguments_info == nullptr || p_info.arguments_metadata == nullptr)) ||
			(p_info.has_return_value && p_info.return_value_info == nullptr) ||
			(p_info.default_argument_count > 0 && p_info.default_arguments == nullptr) ||
			p_info.default_argument_count > p_info.argument_count) {
		_err_print_error("classdb_register_extension_class_method", __FILE__, __LINE__, String("An incomplete method record for class '") + String(p_class) + String("'."));
		return;
	}
	const StringName name = *static_cast<const StringName *>(p_info.name);
	// Only the class's own methods are compared, so a class may register a name its parent also
	// has; get_method then finds the nearer one.
	for (const MethodRecord &existing : info->methods) {
		if (existing.name == name) {
			_err_print_error("classdb_register_extension_class_method", __FILE__, __LINE__,
					String("Method '") + String(p_class) + String("::") + String(name) + String("()' already exists."));
			return;
		}
	}
	// Everything is copied: the record and what it points to may go once this returns.
	const auto value_of = [](const GDExtensionPropertyInfo &p_property, GDExtensionClassMethodArgumentMetadata p_metadata) {
		MethodRecord::Value value;
		value.info.type = static_cast<Variant::Type>(p_property.type);
		// A null name, class name or hint string becomes an empty one, so readers of the record
		// need no null checks.
		value.info.name = p_property.name != nullptr ? *static_cast<const StringName *>(p_property.name) : StringName();
		value.info.class_name = p_property.class_name != nullptr ? *static_cast<const StringName *>(p_property.class_name) : StringName();
		value.info.hint = p_property.hint;
		value.info.hint_string = p_property.hint_string != nullptr ? *static_cast<const String *>(p_property.hint_string) : String();
		value.info.usage = p_property.usage;
		value.metadata = p_metadata;
		return value;
	};
	MethodRecord record;
	record.name = name;
	// Only the pointer is kept, and it goes back to the library on each call, so what it points to
	// must live as long as the record.
	record.userdata = p_info.method_userdata;
	record.call = p_info.call_func;
	record.ptrcall = p_info.ptrcall_func;
	record.flags = p_info.method_flags;
	record.has_return = p_info.has_return_value != 0;
	if (record.has_return) {
		record.result = value_of(*p_info.return_value_info, p_info.return_value_metadata);
	}
	for (uint32_t i = 0; i < p_info.argument_count; ++i) {
		record.arguments.push_back(value_of(p_info.arguments_info[i], p_info.arguments_metadata[i]));
	}
	for (uint32_t i = 0; i < p_info.default_argument_count; ++i) {
		record.default_arguments.push_back(*static_cast<const Variant *>(p_info.default_arguments[i]));
	}
	// Records lie directly in the vector, so adding one can move the others: don't hold a pointer
	// from get_method across a registration.
	info->methods.push_back(std::move(record));
}

const ClassDB::ClassInfo *ClassDB::get_class_info(const StringName &p_class) {
	return find_class(p_class);
}

// The search climbs from the class through its parents and the first match wins. It ends with null
// at a parent name that isn't registered.
const ClassDB::MethodRecord *ClassDB::get_method(const StringName &p_class, const StringName &p_method) {
	for (const ClassInfo *info = find_class(p_class); info != nullptr; info = find_class(info->parent_name)) {
		for (const MethodRecord &record : info->methods) {
			if (record.name == p_method) {
				return &record;
			}
		}
	}
	return nullptr;
}

// A class without a create function counts as not instantiable, the same as an unknown one. The
// caller owns the new object; in the host, Instance frees it.
Object *ClassDB::instantiate(const StringName &p_class) {
	const ClassInfo *info = find_class(p_class);
	if (info == nullptr || info->create == nullptr) {
		_err_print_error("instantiate", __FILE__, __LINE__, String("Class '") + String(p_class) + String("' can't be instantiated."));
		return nullptr;
	}
	return info->create();
}

void ClassDB::initialize(GDExtensionInitializationLevel p_level) {
	(void)p_level;
}

// Destroys the entries of this level together with their method records, so pointers to them from
// find_class or get_method are dead afterwards.
void ClassDB::deinitialize(GDExtensionInitializationLevel p_level) {
	auto &all = classes();
	all.erase(std::remove_if(all.begin(), all.end(), [&](const auto &info) { return info->level == p_level; }), all.end());
}

bool GDExtensionBinding::api_initialized = false;
// A count for each level rather than a flag: a level initialised twice goes 1, 2, then 1, 0 on the
// way down, and its classes are dropped only at 0.
int GDExtensionBinding::level_initialized[MODULE_INITIALIZATION_LEVEL_MAX] = { 0 };

GDExtensionBool GDExtensionBinding::init(GDExtensionInterfaceGetProcAddress p_get_proc_address, GDExtensionClassLibraryPtr p_library, InitData *p_init_data, GDExtensionInitialization *r_initialization) {
	(void)p_library;
	if (p_get_proc_address == nullptr || r_initialization == nullptr) {
		_err_print_error("init", __FILE__, __LINE__, "The engine gave no interface to bind.");
		return false;
	}
	r_initialization->minimum_initialization_level = p_init_data != nullptr ? p_init_data->minimum_initialization_level : GDEXTENSION_INITIALIZATION_CORE;
	// The engine hands this pointer back to both level functions. The data isn't copied, so it has
	// to outlive the library's use, as the static in init_data() does.
	r_initialization->userdata = p_init_data;
	r_initialization->initialize = &initialize_level;
	r_initialization->deinitialize = &deinitialize_level;
	api_initialized = true;
	return true;
}

void GDExtensionBinding::initialize_level(void *p_userdata, GDExtensionInitializationLevel p_level) {
	// Set before the callback runs, because classes registered in the callback take their level
	// from it.
	ClassDB::current_level = p_level;
	const InitData *data = static_cast<const InitData *>(p_userdata);
	if (data != nullptr && data->init_callback != nullptr) {
		data->init_callback(static_cast<ModuleInitializationLevel>(p_level));
	}
	if (level_initialized[p_level] == 0) {
		ClassDB::initialize(p_level);
	}
	level_initialized[p_level]++;
}

void GDExtensionBinding::deinitialize_level(void *p_userdata, GDExtensionInitializationLevel p_level) {
	ClassDB::current_level = p_level;
	const InitData *data = static_cast<const InitData *>(p_userdata);
	// The library's terminator runs before the classes are dropped, so it can still look them up.
	if (data != nullptr && data->terminate_callback != nullptr) {
		data->terminate_callback(static_cast<ModuleInitializationLevel>(p_level));
	}
	level_initialized[p_level]--;
	if (level_initialized[p_level] == 0) {
		ClassDB::deinitialize(p_level);
	}
}

GDExtensionBinding::InitObject::InitObject(GDExtensionInterfaceGetProcAddress p_get_proc_address, GDExtensionClassLibraryPtr p_library, GDExtensionInitialization *r_initialization) :
		get_proc_address(p_get_proc_address), library(p_library), initialization(r_initialization) {}

// Only notes the callback; it runs when the engine calls initialize_level, once for every level,
// with the level as its argument.
void GDExtensionBinding::InitObject::register_initializer(Callback p_init) const {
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
