/*
 * Captures the camera's design size and field once in Start, then derives the live values from
 * them on each Update. Because Update overwrites the camera's own settings, Start has to read them
 * first. A change to WidthOrHeight shows on the next Update.
 */
#include "mine/CameraConstantWidth.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"

float CameraConstantWidth::CalcVerticalFov(float hFovInDeg, float aspectRatio) {
    const float hFovInRads = hFovInDeg * 0.01745329f;
    const float vFovInRads = 2 * std::atan(std::tan(hFovInRads / 2) / aspectRatio);
    return vFovInRads * 57.29578f;
}

void CameraConstantWidth::Start() {
    componentCamera = gameObject().GetComponent<engine::Camera>();
    initialSize = componentCamera->orthographicSize;
    targetAspect = DefaultResolution.x / DefaultResolution.y;
    initialFov = componentCamera->fieldOfView;
    // The inverse aspect makes the same formula run from vertical to horizontal: at 720 by 1280, a
    // vertical 60 degrees gives about 36.
    horizontalFov = CalcVerticalFov(initialFov, 1 / targetAspect);
}

void CameraConstantWidth::Update() {
    const float t = engine::Clamp01(WidthOrHeight);
    const float aspect = componentCamera->aspect();
    if (componentCamera->orthographic) {
        const float constantWidthSize = initialSize * targetAspect / aspect;
        componentCamera->orthographicSize = constantWidthSize + t * (initialSize - constantWidthSize);
    } else {
        const float constantWidthFov = CalcVerticalFov(horizontalFov, aspect);
        componentCamera->fieldOfView = constantWidthFov + t * (initialFov - constantWidthFov);
    }
}
