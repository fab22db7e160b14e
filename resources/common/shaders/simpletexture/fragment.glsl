#version 410 core

// The texel tinted towards uColor by uColor's alpha (the buttons' feedback:
// alpha 0 shows the picture as it is), then multiplied by uColorFilter's
// colour in proportion to its alpha (alpha 0: no filter); the texel's alpha
// faded by uTransparency.
in vec2 vUV;

uniform sampler2D uTexture;
uniform float uTransparency;
uniform vec4 uColor;
uniform vec4 uColorFilter;

out vec4 outColor;

void main()
{
	vec4 texel = texture(uTexture, vUV);
	vec3 tinted = mix(texel.rgb, uColor.rgb, uColor.a);
	vec3 filtered = mix(tinted, tinted * uColorFilter.rgb, uColorFilter.a);
	outColor = vec4(filtered, texel.a * uTransparency);
}
