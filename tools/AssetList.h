#pragma once

// Every data file the program reads by name, in one place: the skin
// generator checks it made each of them and the asset test checks each loads.

// Skin images, looked up by name in Resources/ as name + ".png" (all of ours
// are PNG, with alpha where the shape is not a rectangle).
inline constexpr const char* kSkinNames[] = {
    // Start-up, dialogs and alerts.
    "logo", "close", "cancel", "alert_ok", "alert_yes", "alert_no",
    "upload_dialog_1", "upload_dialog_2", "upload_dialog_3",
    // Main screen.
    "button_1", "help", "upload_button", "viewer_axis", "viewer_background",
    "front_arrow", "viewer_arrow", "head_size", "zoom", "skin_brightness",
    "skin_contrast", "tshirt", "face_erase", "erase_face_mess", "face_not_saved_mess",
    "face_new_tile",
    "tab_1", "tab_2", "tab_3", "tab_4", "tab_5",
    "tab_current_1", "tab_current_2", "tab_current_3", "tab_current_4", "tab_current_5",
    // Menus and sliders.
    "menu_remove", "menu_select",
    "slider_horizontal_cursor", "slider_horizontal_background",
    "slider_vertical_cursor", "slider_vertical_background",
    // Manipulators and the alignment box.
    "manipulator_translation", "manipulator_translation_1",
    "manipulator_scale", "manipulator_scale_1", "manipulator_scale_2",
    "manipulator_scale_3", "manipulator_scale_4",
    "manipulator_rotation", "manipulator_rotation_1",
    "nose_manipulator_big", "ears_ratio",
    // Face creator.
    "brightness", "contrast", "flash_reduction",
    "faceCreator_loadImage", "faceCreator_mirror", "faceCreator_pause",
    "faceCreator_previous", "faceCreator_next", "faceCreator_background",
    "faceCreator_cam",
    "faceCreator_tips_1", "faceCreator_tips_2", "faceCreator_tips_3",
    "faceCreator_tips_4", "faceCreator_tips_5", "faceCreator_tips_6",
    "faceCreator_tips_7", "faceCreator_tips_8", "faceCreator_tips_9",
    "mask_photo", "photo_unusable_mess",
    // Order upload.
    "upload_2_inches", "upload_3_inches", "upload_4_inches", "upload_6_inches",
    "upload_shop_button", "progress_background", "progress_bar",
    "upload_mess_send", "upload_mess_bots", "upload_mess_success", "upload_mess_failed",
    "upload_title_send", "upload_title_wait", "upload_title_done",
    // Saving the figure.
    "save_figure_button", "save_dialog", "save_button",
};

// Further images in Resources/ read by their full file name.
inline constexpr const char* kResourceImageFiles[] = {
    "front_empty.png", "side_empty.png", "handle0.bmp", "handle1.bmp", "handle2.bmp",
    "0_face_texture1", "0_face_texture2", "0_face_thumbnail.bmp",
};

// The 32 x 32 window icon, compiled into the program from the XPM.
inline constexpr const char* kIconPng = "quibli_icon.png";
inline constexpr const char* kIconXpm = "quibli_icon.xpm";

// Meshes in Resources/ (no extension) and the generic head in Models/.
inline constexpr const char* kResourceMeshFiles[] = {
    "default_face_model1", "default_face_model2", "default_body_model",
    "0_face_model1", "0_face_model2",
};
inline constexpr const char* kGenericMeshFiles[] = {"head.obj", "ears.obj"};

// The catalogue in Models/: how many items of each type we ship. Files are
// n + "_" + type + suffix.
struct CatalogueType {
    const char* type;
    int count;
    bool hasModel;       // "_model.obj"
    bool hasTexture;     // "_texture.bmp"
    bool hasDefinition;  // "_definition.bmp"
    bool isBody;         // "_texture_clothes.bmp" and "_texture_skin.bmp"
};
inline constexpr CatalogueType kCatalogue[] = {
    {"body", 4, true, false, false, true},
    {"hair", 3, true, true, false, false},
    {"face_acc", 3, true, true, false, false},
    {"basis", 2, true, true, false, false},
    {"hair_color", 5, false, false, true, false},
    {"basis_color", 5, false, false, true, false},
};
