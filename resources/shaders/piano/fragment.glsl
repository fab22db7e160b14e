#version 410 core

// A key: its colour (the base colour, or the pressed colour while its note
// sounds), darkened on the thin seam along a white key's left edge; white
// keys lose the corners their black neighbours cover. A struck key's bottom
// band flashes: the geometry stage works out, once per key and draw, how
// far the flash lightens it now.
in vec2 fLocal;
flat in vec4 fBlackPosition;
flat in vec3 fColor;
flat in vec3 fSeamColor;
flat in float fBandTop;
flat in float fFlash;

uniform float uTransparency;

out vec4 outColor;

const float SeamWidth = 1.0;

void main()
{
	bool inLeftNotch = fLocal.x < fBlackPosition.x && fLocal.y < fBlackPosition.y;
	bool inRightNotch = fBlackPosition.w > 0.0 && fLocal.x > fBlackPosition.z && fLocal.y < fBlackPosition.w;
	if (inLeftNotch || inRightNotch)
		discard;
	vec3 color = fLocal.x < SeamWidth ? fSeamColor : fColor;
	color = mix(color, vec3(1.0), fLocal.y > fBandTop ? fFlash : 0.0);
	outColor = vec4(color, uTransparency);
}
