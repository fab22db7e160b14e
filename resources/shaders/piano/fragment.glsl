#version 410 core

// A key: its base colour, or its pressed colour while its note sounds; white
// keys lose the corners their black neighbours cover, and show a thin seam on
// their left edge. A struck key's bottom band flashes and fades over
// uNoteDurationInSec.
in vec2 fLocal;
flat in vec2 fSize;
flat in vec4 fBlackPosition;
flat in vec3 fColor;
flat in vec4 fPressedColor;

uniform float uTransparency;
uniform float uTime;              // microseconds of the keyboard's timer
uniform float uNoteDurationInSec;

out vec4 outColor;

const float SeamWidth = 1.0;
const float BandHeight = 0.08;

void main()
{
	bool inLeftNotch = fLocal.x < fBlackPosition.x && fLocal.y < fBlackPosition.y;
	bool inRightNotch = fBlackPosition.w > 0.0 && fLocal.x > fBlackPosition.z && fLocal.y < fBlackPosition.w;
	if (inLeftNotch || inRightNotch)
		discard;

	bool pressed = dot(fPressedColor.rgb, vec3(1.0)) > 0.0;
	vec3 color = pressed ? fPressedColor.rgb : fColor;

	bool white = dot(fColor, vec3(1.0)) > 0.0;
	if (white && fLocal.x < SeamWidth)
		color *= 0.55;

	if (pressed && fLocal.y > fSize.y * (1.0 - BandHeight))
	{
		float seconds = max(uTime - fPressedColor.a, 0.0) / 1000000.0;
		float flash = clamp(1.0 - seconds / max(uNoteDurationInSec, 0.001), 0.0, 1.0);
		color = mix(color, vec3(1.0), 0.5 * flash);
	}
	outColor = vec4(color, uTransparency);
}
